import { toneOf, type FormattedValue } from './tone';

/**
 * An R-multiple as rows and panels show it, two decimals with its sign and an R
 * ("+1.50R", "-0.40R"); null when the trade has none (no stop, or no result yet).
 */
export function formatR(value: number | null | undefined): FormattedValue | null {
  if (value == null || !Number.isFinite(value)) return null;
  // The tone of what is shown: -0.004 reads 0.00R, neither a win nor a loss.
  const shown = Math.abs(value).toFixed(2);
  const tone = Number(shown) === 0 ? 'neutral' : toneOf(value);
  const sign = tone === 'profit' ? '+' : tone === 'loss' ? '-' : '';
  return { text: `${sign}${shown}R`, tone };
}
