import { expect, it } from 'vitest';
import { barScale, barWidth } from './barScale';

it.each([
  [[0.5, -0.25], 1, ['50%', '25%']],
  [[40, -80, 20], 80, ['50%', '100%', '25%']],
  [[0], 1, ['0%']],
  [[], 1, []],
])('values %j scale to %d', (values, scale, widths) => {
  expect(barScale(values)).toBe(scale);
  expect(values.map((value) => barWidth(value, scale))).toEqual(widths);
});
