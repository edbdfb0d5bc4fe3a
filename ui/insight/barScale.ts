/** The scale of a bar chart: the largest magnitude, but at least 1 so small values stay small. */
export function barScale(values: readonly number[]): number {
  return Math.max(1, ...values.map((value) => Math.abs(value)));
}

/** A bar's fill width in percent of its track. */
export function barWidth(value: number, scale: number): string {
  return `${(Math.abs(value) / scale) * 100}%`;
}
