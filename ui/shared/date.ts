import { MISSING_VALUE } from './missing';

// ISO 8601 only: the platform's lenient parser would read texts such as "2" as a date.
const ISO_TIMESTAMP = /^(\d{4})-(\d{2})-(\d{2})(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:\d{2})?)?$/i;

function daysInMonth(year: number, month: number): number {
  if (month === 2) {
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    return leap ? 29 : 28;
  }
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/** The instant of an ISO 8601 text, or NaN; "2026-02-30" is no date rather than 2 March. */
function parseIsoInstant(text: string): number {
  const match = ISO_TIMESTAMP.exec(text);
  if (!match) return Number.NaN;
  const [year, month, day] = [match[1], match[2], match[3]].map(Number) as [number, number, number];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return Number.NaN;
  return Date.parse(text);
}

function formatInstant(
  text: string | null | undefined,
  options: Intl.DateTimeFormatOptions,
  locale?: string,
  timeZone?: string,
): string {
  if (!text) return MISSING_VALUE;
  const instant = parseIsoInstant(text);
  if (Number.isNaN(instant)) return MISSING_VALUE;
  return new Intl.DateTimeFormat(locale, { ...options, timeZone }).format(instant);
}

const DATE: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'short', day: 'numeric' };

/**
 * The calendar date of an ISO 8601 timestamp, month abbreviated (Jan 5, 2026 in US English), in
 * `locale` and `timeZone` (the system's when left out). A date-only text is midnight UTC.
 */
export function formatDate(text: string | null | undefined, locale?: string, timeZone?: string): string {
  return formatInstant(text, DATE, locale, timeZone);
}

/** As `formatDate`, with the hour and minute on the clock of `timeZone` (Jan 5, 2026, 14:30). */
export function formatDateTime(text: string | null | undefined, locale?: string, timeZone?: string): string {
  return formatInstant(text, { ...DATE, hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }, locale, timeZone);
}
