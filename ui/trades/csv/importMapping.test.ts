import { describe, expect, it } from 'vitest';
import { autoMapColumns, hasRequiredColumns } from './importMapping';

describe('autoMapColumns', () => {
  it.each([
    [
      'exchange-style headers',
      ['Pair', 'Direction', 'Avg Price', 'Qty', 'Time'],
      { symbol: 'Pair', side: 'Direction', price: 'Avg Price', quantity: 'Qty', executed_at: 'Time' },
    ],
    [
      '"Market" serves symbol and market type',
      ['Market', 'price'],
      { symbol: 'Market', market_type: 'Market', price: 'price' },
    ],
    ['"Type" serves side and market type', ['Type', 'qty'], { side: 'Type', market_type: 'Type', quantity: 'qty' }],
    ['the file order decides, not the alias order', ['time', 'executed_at'], { executed_at: 'time' }],
    ['case is ignored and the file spelling kept', ['PRICE', 'SyMbOl'], { price: 'PRICE', symbol: 'SyMbOl' }],
    ['unknown headers map nothing', ['notes', 'fee'], {}],
  ])('%s', (_case, headers, mapping) => {
    expect(autoMapColumns(headers)).toEqual(mapping);
  });
});

describe('hasRequiredColumns', () => {
  it.each([
    [{ symbol: 's', price: 'p', quantity: 'q' }, true],
    [{ symbol: 's', price: 'p', side: 'x', exchange: 'e', market_type: 'm', executed_at: 't' }, false],
    [{}, false],
  ])('%j → %s', (mapping, expected) => {
    expect(hasRequiredColumns(mapping)).toBe(expected);
  });
});
