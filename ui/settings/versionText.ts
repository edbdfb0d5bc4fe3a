// The page's own, lenient version rule: numbers only, pre-release parts ignored.
// The host's update check ranks versions by semantic-version precedence instead.

/** Trims the text and drops one leading "v" or "V". */
export function normalizeVersionText(text: string): string {
  const trimmed = text.trim();
  return /^[vV]/.test(trimmed) ? trimmed.slice(1) : trimmed;
}

const LEADING_NUMBER = /^\s*\+?(\d+)/;

/** The dot-separated numbers before any "-"; a piece reads as the number it starts with, else 0 ("3+build" is 3). */
export function versionNumbers(text: string): number[] {
  const [release = ''] = normalizeVersionText(text).split('-', 1);
  return release.split('.').map((piece) => {
    const digits = LEADING_NUMBER.exec(piece)?.[1];
    return digits === undefined ? 0 : Number(digits);
  });
}

/** True when `offered` is newer than `running`; a missing position counts as 0, so 1.0 equals 1.0.0. */
export function isNewerVersionText(offered: string, running: string): boolean {
  const offeredNumbers = versionNumbers(offered);
  const runningNumbers = versionNumbers(running);
  const length = Math.max(offeredNumbers.length, runningNumbers.length);
  for (let position = 0; position < length; position += 1) {
    const a = offeredNumbers[position] ?? 0;
    const b = runningNumbers[position] ?? 0;
    if (a !== b) return a > b;
  }
  return false;
}
