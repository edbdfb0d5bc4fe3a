import { describe, expect, it } from 'vitest';
import binanceFutures from '../importExport/fixtures/binance-futures.csv?raw';
import binanceSpot from '../importExport/fixtures/binance-spot.csv?raw';
import bybit from '../importExport/fixtures/bybit.csv?raw';
import okx from '../importExport/fixtures/okx.csv?raw';
import { recogniseFormat, type ExchangeFormatId } from './fileFormats';
import { readFills } from './readFills';

type Brief = [side: string, symbol: string, market: string, quantity: string, price: string, fee: string, time: string];

function brief(text: string, format: ExchangeFormatId, zone = 'UTC'): Brief[] {
  return readFills(text, format, zone).fills.map(({ fill }) => [
    fill.side,
    fill.symbol,
    fill.market_type,
    fill.quantity,
    fill.price,
    `${fill.fee} ${fill.fee_asset}`,
    fill.executed_at,
  ]);
}

describe('exchange presets', () => {
  it.each<[string, string, ExchangeFormatId, Brief[]]>([
    [
      'Binance spot',
      binanceSpot,
      'binanceSpot',
      [
        ['sell', 'BTC/USDT', 'spot', '0.01000000', '63000.00', '0.63000000 USDT', '2026-03-02T09:15:00.000Z'],
        ['buy', 'ETH/BTC', 'spot', '0.50000000', '0.05200', '0.00037500 BNB', '2026-03-01T11:30:00.000Z'],
        ['buy', 'BTC/USDT', 'spot', '0.00500000', '62000.00', '0.00000500 BTC', '2026-03-01T10:00:00.000Z'],
        ['buy', 'BTC/USDT', 'spot', '0.00500000', '62000.00', '0.00000500 BTC', '2026-03-01T10:00:00.000Z'],
      ],
    ],
    [
      'Binance USDⓈ-M futures, its times in the chosen zone',
      binanceFutures,
      'binanceFutures',
      [
        ['sell', 'BTC/USDT', 'futures', '0.030', '61000', '0.73200000 USDT', '2026-03-01T09:00:00.000Z'],
        ['buy', 'BTC/USDT', 'futures', '0.010', '60000', '0.24000000 USDT', '2026-03-01T07:00:00.000Z'],
      ],
    ],
    [
      'Bybit spot, a buy paying its fee in the base asset',
      bybit,
      'bybit',
      [
        ['sell', 'SOL/USDT', 'spot', '2', '160', '0.32 USDT', '2026-03-02T08:00:00.000Z'],
        ['buy', 'SOL/USDT', 'spot', '2', '150', '0.002 SOL', '2026-03-01T08:00:00.000Z'],
      ],
    ],
    [
      'OKX, its zone from the line above the header and without the transfer',
      okx,
      'okx',
      [
        ['sell', 'ETH/USDT', 'spot', '0.5', '3100', '1.55 USDT', '2026-03-01T10:00:00.000Z'],
        ['buy', 'ETH/USDT', 'spot', '0.5', '3000', '0.0005 ETH', '2026-03-01T08:00:00.000Z'],
        ['buy', 'BTC/USDT', 'futures', '0.01', '62000', '0.31 USDT', '2026-03-01T11:00:00.000Z'],
      ],
    ],
  ])('reads %s', (_name, text, format, expected) => {
    expect(brief(text, format, 'Europe/Istanbul')).toEqual(expected);
  });

  it('says whether the file states the zone of its times', () => {
    expect(readFills(binanceSpot, 'binanceSpot', 'UTC').statesZone).toBe(true);
    expect(readFills(binanceFutures, 'binanceFutures', 'UTC').statesZone).toBe(false);
    expect(readFills(okx, 'okx', 'UTC').skipped).toBe(1);
  });

  it('names each row it cannot read, by its number after the header', () => {
    const text = [
      'Date(UTC),Pair,Side,Price,Executed,Amount,Fee',
      '2026-03-01 10:00:00,BTCUSDT,HOLD,1,1BTC,1USDT,0USDT',
      '2026-03-01 10:00:00,FOOBAR,BUY,1,1FOO,1BAR,0BAR',
      '2026-03-01 10:00:00,BTCUSDT,BUY,-1,1BTC,1USDT,0USDT',
      '2026-03-01 10:00:00,BTCUSDT,BUY,1,0BTC,1USDT,0USDT',
      '2026-03-01 10:00:00,BTCUSDT,BUY,1,1BTC,1USDT,0',
      'soon,BTCUSDT,BUY,1,1BTC,1USDT,0USDT',
      '2026-03-01 10:00:00,BTCUSDT,BUY,1,1BTC,1USDT,0USDT',
    ].join('\n');
    const read = readFills(text, 'binanceSpot', 'UTC');
    expect(read.refused).toEqual([
      { rowNumber: 1, problem: 'side' },
      { rowNumber: 2, problem: 'pair' },
      { rowNumber: 3, problem: 'price' },
      { rowNumber: 4, problem: 'quantity' },
      { rowNumber: 5, problem: 'fee' },
      { rowNumber: 6, problem: 'time' },
    ]);
    expect(read.fills.map((fill) => fill.rowNumber)).toEqual([7]);
  });
});

describe('recognising a file', () => {
  it.each<[string, string]>([
    [binanceSpot, 'binanceSpot'],
    ['Date(UTC),Market,Type,Price,Amount,Total,Fee,Fee Coin\n', 'binanceSpot'],
    [binanceFutures, 'binanceFutures'],
    ['Date(UTC),Symbol,Side,Price,Quantity,Amount,Fee,Realized Profit\n', 'binanceFutures'],
    [bybit, 'bybit'],
    [
      'Contracts,Order No,Transaction Time(UTC+0),Leverage,Direction,Order Type,Filled Type,Filled Qty,Filled Price,Order Price,Trading Fee Rate,Fees Paid,Transaction ID,Symbol Type\n',
      'bybit',
    ],
    [okx, 'okx'],
    [
      'symbol,side,market_type,exchange,price,quantity,executed_at\nBTC/USDT,long,spot,Binance,65000,0.1,2026-06-28T10:00:00Z',
      'generic',
    ],
    ['', 'generic'],
  ])('recognises the header of a file as %#', (text, expected) => {
    expect(recogniseFormat(text)).toBe(expected);
  });
});

describe('source ids', () => {
  const header = 'Date(UTC),Pair,Side,Price,Executed,Amount,Fee';
  const rows = [
    '2026-03-01 10:00:00,BTCUSDT,BUY,62000,0.005BTC,310USDT,0.31USDT',
    '2026-03-01 10:00:00,BTCUSDT,BUY,62000,0.005BTC,310USDT,0.31USDT',
    '2026-03-01 11:00:00,BTCUSDT,SELL,63000,0.01BTC,630USDT,0.63USDT',
    '2026-03-02 09:00:00,BTCUSDT,BUY,61000,0.01BTC,610USDT,0.61USDT',
  ];
  const idsOf = (lines: string[], format: ExchangeFormatId = 'binanceSpot') =>
    readFills([header, ...lines].join('\n'), format, 'UTC').fills.map(({ fill }) => fill.source_id);

  it('keeps two identical rows of a file apart', () => {
    const [first, second] = idsOf(rows.slice(0, 2));
    expect(first).not.toBe(second);
  });

  it('gives a later, overlapping export the same ids for the rows both hold', () => {
    const earlier = idsOf(rows.slice(0, 3));
    // Newest first and written with other zeros, as another export of the same account would be.
    const later = idsOf([
      '2026-03-02 09:00:00,BTCUSDT,BUY,61000.00,0.01000000BTC,610.00000000USDT,0.61000000USDT',
      '2026-03-01 11:00:00,BTCUSDT,SELL,63000.00,0.01000000BTC,630.00000000USDT,0.63000000USDT',
      '2026-03-01 10:00:00,BTCUSDT,BUY,62000.00,0.00500000BTC,310.00000000USDT,0.31000000USDT',
      '2026-03-01 10:00:00,BTCUSDT,BUY,62000.00,0.00500000BTC,310.00000000USDT,0.31000000USDT',
    ]);
    expect(new Set(later.slice(1))).toEqual(new Set(earlier));
    expect(earlier).not.toContain(later[0]);
  });

  it('takes the exchange id where the file has one, within its exchange, market and pair', () => {
    expect(idsOf([], 'binanceFutures')).toEqual([]);
    expect(readFills(binanceFutures, 'binanceFutures', 'UTC').fills.map(({ fill }) => fill.source_id)).toEqual([
      'binance:futures:btc/usdt:5001',
      'binance:futures:btc/usdt:5000',
    ]);
  });
});
