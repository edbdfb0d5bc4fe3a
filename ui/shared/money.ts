import { currencySymbol, DEFAULT_CURRENCY } from './currency';
import { toFixedExact } from './fixedPoint';
import { MISSING_VALUE } from './missing';
import { toneOf, type FormattedValue } from './tone';

export type MoneyOptions = {
  /** Prefix "+" or "-" and colour by sign; for every profit-and-loss figure. */
  signed?: boolean;
  /** Whole units instead of two decimals. */
  compact?: boolean;
};

const MISSING: FormattedValue = { text: MISSING_VALUE, tone: 'neutral' };

/**
 * A number as given, or the leading numeric part of a text ("12.5 USDT" reads
 * 12.5). Infinities count as unreadable: they have no fixed-point form.
 */
function readAmount(value: number | string): number | undefined {
  const amount = typeof value === 'number' ? value : Number.parseFloat(value);
  return Number.isFinite(amount) ? amount : undefined;
}

export function formatMoney(
  value: number | string | null | undefined,
  currency: string | null | undefined = DEFAULT_CURRENCY,
  { signed = false, compact = false }: MoneyOptions = {},
): FormattedValue {
  if (value == null || value === '') return MISSING;
  const amount = readAmount(value);
  if (amount === undefined) return MISSING;

  const magnitude = toFixedExact(amount, compact ? 0 : 2).replace(/^-/, '');
  const amountText = `${currencySymbol(currency)}${magnitude}`;
  if (!signed) return { text: amountText, tone: 'neutral' };

  const tone = toneOf(amount);
  const sign = tone === 'profit' ? '+' : tone === 'loss' ? '-' : '';
  return { text: `${sign}${amountText}`, tone };
}

/** Every profit-and-loss figure: the amount with its sign and tone. */
export function formatSignedMoney(
  value: number | string | null | undefined,
  currency: string | null | undefined = DEFAULT_CURRENCY,
): FormattedValue {
  return formatMoney(value, currency, { signed: true });
}
