import { offDescription } from '../../test/offDescription';
import { describe, expect, it } from 'vitest';
import { leg, trade } from '../../test/fakeService';
import { buildTradeCloseRequest, estimateClosePnl, formatQuantity, openQuantity, splitSymbol } from './closeTrade';

function withLegs(...legs: [string, string | number][]) {
  return trade({
    legs: legs.map(([legType, quantity], index) =>
      leg({ id: `l${index}`, leg_type: offDescription(legType), quantity: offDescription(quantity) }),
    ),
  });
}

describe('openQuantity and formatQuantity', () => {
  it.each([
    ['entries 0.1 and 0.2, exit 0.1', withLegs(['entry', '0.1'], ['entry', '0.2'], ['exit', '0.1']), '0.2'],
    ['entry 5, exit 5', withLegs(['entry', '5'], ['exit', '5']), ''],
    ['one ten-millionth open', withLegs(['entry', '1.0000001'], ['exit', '1']), '0.0000001'],
    ['a whole number', withLegs(['entry', 3], ['entry', '2']), '5'],
    ['more exit than entry', withLegs(['entry', '1'], ['exit', '2']), ''],
    ['unreadable quantities skipped', withLegs(['entry', '2'], ['entry', 'lots'], ['exit', '0.5']), '1.5'],
    ['rounded to 8 decimals', withLegs(['entry', '0.123456789']), '0.12345679'],
    ['no legs', trade(), ''],
  ])('%s proposes %j', (_name, item, proposed) => {
    expect(formatQuantity(item)).toBe(proposed);
  });

  it('never goes below 0', () => {
    expect(openQuantity(withLegs(['entry', '1'], ['exit', '3']))).toBe(0);
  });
});

describe('splitSymbol', () => {
  it.each([
    ['usdt/try', { base: 'USDT', quote: 'TRY' }],
    ['BTCUSDT', { base: '', quote: '' }],
    ['A/B/C', { base: '', quote: '' }],
  ])('%s', (symbol, parts) => {
    expect(splitSymbol(symbol)).toEqual(parts);
  });
});

describe('estimateClosePnl', () => {
  const long = { side: 'long', entry: 100, exit: 110, quantity: 1, contractSize: 1, fees: 0, symbol: 'BTC/USDT' };
  it.each([
    ['long win', long, 10],
    ['long with fees above the gain', { ...long, fees: 20 }, -10],
    ['long breakeven', { ...long, exit: 100 }, 0],
    ['short with the exit above the entry', { ...long, side: 'short' }, -10],
    ['sell counts as short', { ...long, side: 'sell', exit: 90 }, 10],
    ['buy counts as long', { ...long, side: 'buy' }, 10],
    ['contract size multiplies', { ...long, contractSize: 100 }, 1000],
    ['a contract size of 0 counts as 1', { ...long, contractSize: 0 }, 10],
    ['fees that are no number count as 0', { ...long, fees: Number.NaN }, 10],
    [
      'a dollar base quoted in lira is converted by the exit',
      { ...long, symbol: 'USDT/TRY', entry: 30, exit: 33, quantity: 100, fees: 10 },
      300 / 33 - 10,
    ],
    ['a lira base is not converted', { ...long, symbol: 'TRY/USDT' }, 10],
  ])('%s', (_name, input, expected) => {
    expect(estimateClosePnl(input)).toBeCloseTo(expected, 9);
  });
});

describe('buildTradeCloseRequest', () => {
  const exit = { price: '110', quantity: '1', fees: '0', executed_at: '2026-06-28T10:00:00.000Z' };
  it.each([
    ['the bare exit', exit, {}, { ...exit }],
    ['fees default to "0" only when none are given', { ...exit, fees: undefined }, {}, { ...exit, fees: '0' }],
    ['a cleared fees field goes as an empty text', { ...exit, fees: '' }, {}, { ...exit, fees: '' }],
    [
      'the reflection trimmed, plan and emotion',
      exit,
      { reflection: '  Took profit.\n ', followedPlan: false, emotionId: 'emo' },
      { ...exit, journal: 'Took profit.', followed_plan: false, emotion_id: 'emo' },
    ],
    [
      'a blank reflection and no emotion',
      exit,
      { reflection: '   ', followedPlan: true, emotionId: '' },
      { ...exit, followed_plan: true },
    ],
  ])('%s', (_name, exitLeg, extras, expected) => {
    expect(buildTradeCloseRequest(exitLeg, extras)).toEqual(expected);
  });
});
