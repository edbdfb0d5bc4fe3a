const MANTISSA_BITS = 52n;
const EXPONENT_BIAS = 1075n;

/** The finite double `value` as exactly `mantissa` × 2^`exponent`, sign apart. */
function exactBinary(value: number): { mantissa: bigint; exponent: bigint } {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, Math.abs(value));
  const bits = view.getBigUint64(0);
  const fraction = bits & ((1n << MANTISSA_BITS) - 1n);
  const biased = bits >> MANTISSA_BITS;
  return biased === 0n
    ? { mantissa: fraction, exponent: 1n - EXPONENT_BIAS }
    : { mantissa: fraction | (1n << MANTISSA_BITS), exponent: biased - EXPONENT_BIAS };
}

/** round(|value| × 10^decimals), ties away from zero, computed on the exact binary value. */
function scaledMagnitude(value: number, decimals: number): bigint {
  const { mantissa, exponent } = exactBinary(value);
  const scaled = mantissa * 10n ** BigInt(decimals);
  if (exponent >= 0n) return scaled << exponent;
  const divisor = 1n << -exponent;
  const quotient = scaled / divisor;
  const remainder = scaled - quotient * divisor;
  return 2n * remainder >= divisor ? quotient + 1n : quotient;
}

/**
 * `value` in fixed-point notation with exactly `decimals` decimals, "." as the
 * decimal mark and no grouping. Rounding decides from the double's exact value
 * (1.005 is really 1.00499999… and gives 1.00) and sends ties away from zero;
 * a negative value that rounds to zero keeps its "-". `value` must be finite.
 */
export function toFixedExact(value: number, decimals: number): string {
  const digits = scaledMagnitude(value, decimals)
    .toString()
    .padStart(decimals + 1, '0');
  const whole = digits.slice(0, digits.length - decimals);
  const fraction = digits.slice(digits.length - decimals);
  const sign = value < 0 ? '-' : '';
  return decimals > 0 ? `${sign}${whole}.${fraction}` : `${sign}${whole}`;
}
