import { describe, expect, it } from 'vitest';
import { toFixedExact } from './fixedPoint';

describe('toFixedExact', () => {
  it.each([
    // Exact halves go away from zero, not to the even neighbour.
    [0.125, 2, '0.13'],
    [-0.125, 2, '-0.13'],
    [2.5, 0, '3'],
    [-2.5, 0, '-3'],
    [0.5, 0, '1'],
    [1.5, 0, '2'],
    [0.375, 2, '0.38'],
    // Decimal texts that are not what the double holds decide by the double.
    [1.005, 2, '1.00'], // 1.00499999999999989…
    [1.255, 2, '1.25'], // 1.25499999999999989…
    [8.345, 2, '8.35'], // 8.34500000000000063…
    [0.045, 2, '0.04'], // 0.04499999999999999833…
    [1.45, 1, '1.4'], // 1.44999999999999995559…
    [0.1 + 0.2, 2, '0.30'],
    // Ordinary values and padding.
    [1234.5, 2, '1234.50'],
    [1234.56, 0, '1235'],
    [0, 2, '0.00'],
    [0.001, 2, '0.00'],
    [7, 1, '7.0'],
    [0.05, 1, '0.1'], // 0.05000000000000000277…
    // A negative value that rounds to zero keeps its sign.
    [-0.001, 2, '-0.00'],
    [-0.4, 0, '-0'],
    // No exponent notation and no grouping at the extremes.
    [1e21, 2, '1000000000000000000000.00'],
    [-123456789012345680000, 0, '-123456789012345683968'],
    [5e-324, 2, '0.00'],
    [Number.MAX_SAFE_INTEGER, 0, '9007199254740991'],
  ])('%d with %d decimals is %s', (value, decimals, expected) => {
    expect(toFixedExact(value, decimals)).toBe(expected);
  });

  it('agrees with the exact-value rounding of Number#toFixed across many magnitudes', () => {
    // Number#toFixed rounds the exact double with ties upward in magnitude,
    // which is the same rule; compare below its 1e21 limit.
    let seed = 12345;
    const next = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    for (let i = 0; i < 5000; i += 1) {
      const magnitude = 10 ** Math.floor(next() * 16 - 6);
      const value = (next() - 0.5) * magnitude;
      const decimals = Math.floor(next() * 4);
      const expected = value.toFixed(decimals);
      expect(toFixedExact(value, decimals), `${value} to ${decimals}`).toBe(expected);
    }
  });
});
