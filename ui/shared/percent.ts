import { toFixedExact } from './fixedPoint';
import { MISSING_VALUE } from './missing';
import { toneOf, type FormattedValue } from './tone';

/** A signed percentage with two decimals, e.g. +5.00%. Numeric texts count as missing. */
export function formatPercent(value: number | null | undefined): FormattedValue {
  if (typeof value !== 'number' || !Number.isFinite(value)) {
    return { text: MISSING_VALUE, tone: 'neutral' };
  }
  const sign = value > 0 ? '+' : '';
  return { text: `${sign}${toFixedExact(value, 2)}%`, tone: toneOf(value) };
}

/**
 * A plain percentage with one decimal and no added "+", e.g. 62.5%. With
 * `isFraction` the value is a share of one (0.5 is 50.0%). Zero, and anything
 * that is not a finite number, shows 0%.
 */
export function formatRate(value: number | null | undefined, isFraction = false): string {
  if (typeof value !== 'number') return '0%';
  const percent = isFraction ? value * 100 : value;
  if (!Number.isFinite(percent) || percent === 0) return '0%';
  return `${toFixedExact(percent, 1)}%`;
}
