import { describe, expect, it } from 'vitest';
import { assetAmount, fillSide, instantOf, pairSymbol, statedOffset } from './exchangeValues';

describe('exchange values', () => {
  it.each([
    ['0.01000000BTC', { amount: '0.01000000', asset: 'BTC' }],
    ['620.00000000USDT', { amount: '620.00000000', asset: 'USDT' }],
    ['0.08 USDT', { amount: '0.08', asset: 'USDT' }],
    ['-1.55', { amount: '-1.55' }],
    ['1,000USDT', undefined],
    ['BTC', undefined],
  ])('reads the amount %s with its asset', (text, expected) => {
    expect(assetAmount(text)).toEqual(expected);
  });

  it.each([
    ['BTCUSDT', 'BTC/USDT'],
    ['ETHBTC', 'ETH/BTC'],
    ['BTCFDUSD', 'BTC/FDUSD'],
    ['SOLUSD', 'SOL/USD'],
    ['eth-usdt', 'ETH/USDT'],
    ['BTC-USDT-SWAP', 'BTC/USDT'],
    ['BTC/USDT', 'BTC/USDT'],
    ['USDT', undefined],
    ['FOOBAR', undefined],
  ])('writes the pair %s as %s', (text, expected) => {
    expect(pairSymbol(text)).toBe(expected);
  });

  it.each([
    ['BUY', 'buy'],
    ['Sell', 'sell'],
    ['Open long', 'buy'],
    ['Close long', 'sell'],
    ['Open short', 'sell'],
    ['Close short', 'buy'],
    ['long', undefined],
  ])('reads the side %s', (text, expected) => {
    expect(fillSide(text)).toBe(expected);
  });

  it.each([
    ['Date(UTC)', 0],
    ['Timestamp (UTC+0)', 0],
    ['Time Zone:UTC+8', 480],
    ['UTC-03:30', -210],
    ['Time', undefined],
  ])('finds the offset stated in %s', (text, expected) => {
    expect(statedOffset(text)).toBe(expected);
  });

  it.each([
    ['2026-03-01 10:00:00', { offsetMinutes: 0 }, '2026-03-01T10:00:00.000Z'],
    ['26-03-01 10:00:00', { offsetMinutes: 480 }, '2026-03-01T02:00:00.000Z'],
    ['2026-03-01 10:00:00', { zone: 'Europe/Istanbul' }, '2026-03-01T07:00:00.000Z'],
    // New York is on summer time from 8 March 2026.
    ['2026-03-07 10:00:00', { zone: 'America/New_York' }, '2026-03-07T15:00:00.000Z'],
    ['2026-03-09 10:00:00', { zone: 'America/New_York' }, '2026-03-09T14:00:00.000Z'],
    ['2026-02-30 10:00:00', { offsetMinutes: 0 }, undefined],
    ['yesterday', { offsetMinutes: 0 }, undefined],
  ])('reads the time %s on its basis', (text, basis, expected) => {
    expect(instantOf(text, basis)).toBe(expected);
  });
});
