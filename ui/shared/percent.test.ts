import { describe, expect, it } from 'vitest';
import { formatPercent, formatRate } from './percent';

describe('formatPercent', () => {
  it.each<[number | null | undefined, string, string]>([
    [5, '+5.00%', 'profit'],
    [-3.2, '-3.20%', 'loss'],
    [0, '0.00%', 'neutral'],
    [12.345, '+12.35%', 'profit'], // 12.3450000000000006394…
    [1.005, '+1.00%', 'profit'],
    [-0.125, '-0.13%', 'loss'],
    [-0.001, '-0.00%', 'loss'],
    [1234.5, '+1234.50%', 'profit'],
    [undefined, '—', 'neutral'],
    [null, '—', 'neutral'],
    [Number.NaN, '—', 'neutral'],
    [Number.POSITIVE_INFINITY, '—', 'neutral'],
    [Number.NEGATIVE_INFINITY, '—', 'neutral'],
  ])('%s gives %s', (value, text, tone) => {
    expect(formatPercent(value)).toEqual({ text, tone });
  });

  it('counts a numeric text as missing', () => {
    expect(formatPercent('5' as unknown as number)).toEqual({ text: '—', tone: 'neutral' });
  });
});

describe('formatRate', () => {
  it.each<[number | null | undefined, boolean, string]>([
    [0.5, true, '50.0%'],
    [0.625, true, '62.5%'],
    [1, true, '100.0%'],
    [0.00049, true, '0.0%'],
    [62.5, false, '62.5%'],
    [33.35, false, '33.4%'], // 33.35000000000000142…
    [0.05, false, '0.1%'],
    [0.25, false, '0.3%'],
    [-12.25, false, '-12.3%'],
    [-0.04, false, '-0.0%'],
    [0, false, '0%'],
    [0, true, '0%'],
    [-0, false, '0%'],
    [undefined, false, '0%'],
    [null, true, '0%'],
    [Number.NaN, false, '0%'],
    [Number.POSITIVE_INFINITY, false, '0%'],
    [1e308, true, '0%'],
  ])('%s (fraction: %s) gives %s', (value, isFraction, expected) => {
    expect(formatRate(value, isFraction)).toBe(expected);
  });

  it('reads values as percentages unless told they are fractions', () => {
    expect(formatRate(0.5)).toBe('0.5%');
  });
});
