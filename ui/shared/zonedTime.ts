// Every date and time a trader sees or enters is in the account's time zone, whatever the
// machine's zone, so that a day is the same day on every screen and in the service's analytics.

/** The zone this machine runs in, by its IANA name; UTC when the platform names none. */
export function machineTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}

/** A wall-clock time: what a clock in some zone shows. */
type WallTime = { year: number; month: number; day: number; hour: number; minute: number; second: number };

// Making a formatter costs far more than using one; a zone's times share one.
const PART_FORMATS = new Map<string, Intl.DateTimeFormat>();

function partFormat(zone: string): Intl.DateTimeFormat {
  let format = PART_FORMATS.get(zone);
  if (format === undefined) {
    format = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
    PART_FORMATS.set(zone, format);
  }
  return format;
}

function wallTimeOf(instant: number, zone: string): WallTime {
  const parts: Record<string, number> = {};
  for (const part of partFormat(zone).formatToParts(instant)) {
    if (part.type !== 'literal') parts[part.type] = Number(part.value);
  }
  return {
    year: parts.year ?? 0,
    month: parts.month ?? 1,
    day: parts.day ?? 1,
    hour: parts.hour ?? 0,
    minute: parts.minute ?? 0,
    second: parts.second ?? 0,
  };
}

function asUtc(wall: WallTime): number {
  const instant = new Date(0);
  instant.setUTCFullYear(wall.year, wall.month - 1, wall.day);
  instant.setUTCHours(wall.hour, wall.minute, wall.second, 0);
  return instant.getTime();
}

/** How far the zone's clock is ahead of UTC at `instant`, in milliseconds. */
export function zoneOffsetAt(instant: number, zone: string): number {
  const whole = Math.floor(instant / 1000) * 1000;
  return asUtc(wallTimeOf(whole, zone)) - whole;
}

const DAY_MS = 86_400_000;

/**
 * The instant at which the zone's clock shows `wall`. Of a time shown twice (clocks set back) the
 * first; a time never shown (clocks set forward) moves forward by the gap, as the platform does.
 */
function instantOfWallTime(wall: WallTime, zone: string): number {
  const utc = asUtc(wall);
  // No zone changes its offset twice within two days.
  const before = zoneOffsetAt(utc - DAY_MS, zone);
  const after = zoneOffsetAt(utc + DAY_MS, zone);
  const shows = (instant: number) => asUtc(wallTimeOf(instant, zone)) === utc;
  const candidates = [utc - before, utc - after].filter(shows).sort((a, b) => a - b);
  return candidates[0] ?? utc - before;
}

function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0');
}

function dayText(wall: WallTime): string {
  return `${pad(wall.year, 4)}-${pad(wall.month)}-${pad(wall.day)}`;
}

/**
 * The date and time of a moment in `zone` as a date-time input shows it (YYYY-MM-DDTHH:MM,
 * seconds dropped). Nothing or an empty text means now; a text that is no date-time gives "".
 */
export function toZonedInputValue(value: Date | string | null | undefined, zone: string): string {
  const moment = value == null || value === '' ? Date.now() : new Date(value).getTime();
  if (Number.isNaN(moment)) return '';
  const wall = wallTimeOf(moment, zone);
  return `${dayText(wall)}T${pad(wall.hour)}:${pad(wall.minute)}`;
}

const INPUT_VALUE = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$/;

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/**
 * The moment a date-time input names in `zone`, as the UTC text the service takes
 * (2026-06-28T10:00:00.000Z). An empty or unreadable text, or a day the calendar has not
 * (2026-02-30), means now.
 */
export function fromZonedInputValue(text: string, zone: string): string {
  const match = INPUT_VALUE.exec(text);
  if (!match) return new Date().toISOString();
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map((part) => Number(part ?? '0')) as [
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  const millis = Number((match[7] ?? '').padEnd(3, '0'));
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return new Date().toISOString();
  return new Date(instantOfWallTime({ year, month, day, hour, minute, second }, zone) + millis).toISOString();
}

/** The zone's calendar day (YYYY-MM-DD) at an instant. */
export function zonedDay(instant: number, zone: string): string {
  return dayText(wallTimeOf(instant, zone));
}

/**
 * The zone's current day as a local date at noon, for the calendar sums of months and periods
 * that count in local dates: on the 1st in Istanbul it is the 1st, whatever this machine's day.
 */
export function zonedToday(zone: string, now: number = Date.now()): Date {
  const wall = wallTimeOf(now, zone);
  return new Date(wall.year, wall.month - 1, wall.day, 12);
}
