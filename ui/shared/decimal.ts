// Leading blanks, then the longest numeric prefix; "Infinity" and other texts without digits are no number.
const LEADING_NUMBER = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)/i;

/**
 * Reads a decimal the lenient way traders' texts and the service's replies are
 * read: a JSON number as it is, a text by its leading numeric part ("100abc"
 * reads 100). Anything else, or a value beyond the double range, is no number.
 */
export function readDecimal(value: string | number | null | undefined): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string') return undefined;
  const match = LEADING_NUMBER.exec(value);
  if (!match?.[1]) return undefined;
  const number = Number(match[1]);
  return Number.isFinite(number) ? number : undefined;
}
