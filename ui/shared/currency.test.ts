import { describe, expect, it } from 'vitest';
import { currencySymbol } from './currency';

describe('currencySymbol', () => {
  it.each<[string | null | undefined, string]>([
    ['USDT', '$'],
    ['USD', '$'],
    ['TRY', '₺'],
    ['EUR', '$'],
    ['try', '$'],
    ['', '$'],
    [null, '$'],
    ['constructor', '$'],
    ['toString', '$'],
  ])('%s shows %s', (code, symbol) => {
    expect(currencySymbol(code)).toBe(symbol);
  });

  it('defaults to the USDT symbol', () => {
    expect(currencySymbol()).toBe(currencySymbol('USDT'));
  });
});
