import { describe, expect, it } from 'vitest';
import { formatR } from './rMultiple';

describe('R-multiples', () => {
  it.each([
    [1.5, '+1.50R', 'profit'],
    [-0.4, '-0.40R', 'loss'],
    [0, '0.00R', 'neutral'],
    [-0.004, '0.00R', 'neutral'],
    [2.3456, '+2.35R', 'profit'],
  ])('writes an R of %s as %s', (value, text, tone) => {
    expect(formatR(value)).toEqual({ text, tone });
  });

  it.each([null, undefined, Number.NaN])('has nothing to show for %s', (value) => {
    expect(formatR(value)).toBeNull();
  });
});
