export const DEFAULT_CURRENCY = 'USDT';

export const CURRENCY_SYMBOLS: Readonly<Record<string, string>> = Object.freeze({
  USDT: '$',
  USD: '$',
  TRY: '₺',
});

const FALLBACK_SYMBOL = '$';

/** The display symbol of a currency code; any code not listed, or none, shows "$". */
export function currencySymbol(code: string | null | undefined = DEFAULT_CURRENCY): string {
  if (code == null || !Object.hasOwn(CURRENCY_SYMBOLS, code)) return FALLBACK_SYMBOL;
  return CURRENCY_SYMBOLS[code] ?? FALLBACK_SYMBOL;
}
