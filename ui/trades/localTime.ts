function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0');
}

/**
 * The local date and time of a moment as a date-time input shows it
 * (YYYY-MM-DDTHH:MM, seconds dropped). Nothing or an empty text means now; a
 * text that is no date-time gives an empty text.
 */
export function toLocalInputValue(value?: Date | string | null): string {
  const moment = value == null || value === '' ? new Date() : value instanceof Date ? value : new Date(value);
  if (Number.isNaN(moment.getTime())) return '';
  return (
    `${pad(moment.getFullYear(), 4)}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}` +
    `T${pad(moment.getHours())}:${pad(moment.getMinutes())}`
  );
}

const kLocalDateTime = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$/;

function parseLocal(text: string): Date | undefined {
  const match = kLocalDateTime.exec(text);
  if (!match) return undefined;
  const [year, month, day, hours, minutes, seconds] = match.slice(1, 7).map((part) => Number(part ?? '0')) as [
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  const millis = Number((match[7] ?? '').padEnd(3, '0'));
  const moment = new Date(year, month - 1, day, hours, minutes, seconds, millis);
  // The constructor reads years below 100 as 19xx.
  if (year < 100) moment.setFullYear(year);
  // The platform rolls 2026-02-30 over into March: such a text is no date.
  if (moment.getMonth() !== month - 1 || moment.getDate() !== day || hours > 23 || minutes > 59 || seconds > 59) {
    return undefined;
  }
  return moment;
}

/**
 * The moment a local date-time input names, as the UTC text the service takes
 * (2026-06-28T10:00:00.000Z). An empty or unreadable text means now. A local
 * time skipped by a daylight-saving change moves forward by the gap, as the
 * platform resolves it.
 */
export function fromLocalInputValue(text: string): string {
  return (parseLocal(text) ?? new Date()).toISOString();
}
