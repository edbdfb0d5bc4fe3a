import { describe, expect, it } from 'vitest';
import { toneOf } from './tone';

describe('toneOf', () => {
  it.each<[number, string]>([
    [0.01, 'profit'],
    [Number.MIN_VALUE, 'profit'],
    [-0.01, 'loss'],
    [Number.NEGATIVE_INFINITY, 'loss'],
    [0, 'neutral'],
    [-0, 'neutral'],
    [Number.NaN, 'neutral'],
  ])('%s is %s', (value, tone) => {
    expect(toneOf(value)).toBe(tone);
  });
});
