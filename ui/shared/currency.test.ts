import { describe, expect, it } from 'vitest';
import { currencySymbol, DEFAULT_CURRENCY } from './currency';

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
    // Every code but TRY shows "$", so the default code itself is what can go wrong.
    expect(DEFAULT_CURRENCY).toBe('USDT');
    expect(currencySymbol()).toBe('$');
  });
});
