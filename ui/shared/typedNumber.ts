// A sign, digits and at most one decimal mark, a point or a comma (Turkish traders write
// 12,5). Thousand separators, units, letters and exponents make a text no number.
const TYPED_NUMBER = /^([+-]?)(\d*)(?:[.,](\d*))?$/;

/**
 * The number a trader typed, as the decimal text the service reads ("12,5" gives "12.5",
 * " 1000 " gives "1000"), or undefined when the text is empty or not a plain number:
 * "1 000", "1.000,5", "12.5%", "abc" and "1e3" are refused, never read in part.
 */
export function typedDecimal(text: string): string | undefined {
  const match = TYPED_NUMBER.exec(text.trim());
  if (match === null) return undefined;
  const [, sign = '', whole = '', fraction = ''] = match;
  if (whole === '' && fraction === '') return undefined;
  return `${sign === '-' ? '-' : ''}${whole || '0'}${fraction === '' ? '' : `.${fraction}`}`;
}

/** The value of `typedDecimal` as a number, for checks and estimates. */
export function typedNumber(text: string): number | undefined {
  const decimal = typedDecimal(text);
  return decimal === undefined ? undefined : Number(decimal);
}
