import type { PnlBreakdownRow } from '../api/analytics';

// All of this works on local calendar dates built from numbers: no text is read
// as a date and nothing goes through UTC, so a month never slips by a day.

export type MonthRef = { year: number; month: number };

export type MonthRange = { from: string; to: string };

export type CalendarCell = {
  /** YYYY-MM-DD, or null for a blank cell before or after the month. */
  date: string | null;
  dayOfMonth: number;
  inMonth: boolean;
};

export type DayTotal = { pnl: number; trades: number };

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

function daysInMonth(year: number, month: number): number {
  return new Date(year, month, 0).getDate();
}

function dayText(year: number, month: number, day: number): string {
  return `${year}-${twoDigits(month)}-${twoDigits(day)}`;
}

export function monthRange(year: number, month: number): MonthRange {
  return { from: dayText(year, month, 1), to: dayText(year, month, daysInMonth(year, month)) };
}

export function shiftMonth(year: number, month: number, delta: number): MonthRef {
  const index = year * 12 + (month - 1) + delta;
  return { year: Math.floor(index / 12), month: (((index % 12) + 12) % 12) + 1 };
}

export function currentMonth(now: Date = new Date()): MonthRef {
  return { year: now.getFullYear(), month: now.getMonth() + 1 };
}

const BLANK: CalendarCell = { date: null, dayOfMonth: 0, inMonth: false };

/** The month as Monday-first weeks of seven cells, blank cells before the 1st and after the last day. */
export function buildMonthGrid(year: number, month: number): CalendarCell[][] {
  const lead = (new Date(year, month - 1, 1).getDay() + 6) % 7;
  const cells: CalendarCell[] = Array.from({ length: lead }, () => BLANK);
  const length = daysInMonth(year, month);
  for (let day = 1; day <= length; day++) {
    cells.push({ date: dayText(year, month, day), dayOfMonth: day, inMonth: true });
  }
  while (cells.length % 7 !== 0) cells.push(BLANK);
  const weeks: CalendarCell[][] = [];
  for (let start = 0; start < cells.length; start += 7) weeks.push(cells.slice(start, start + 7));
  return weeks;
}

/** Day totals by YYYY-MM-DD; a later row of the same day replaces an earlier one. */
export function dailyPnlMap(rows: readonly PnlBreakdownRow[]): Map<string, DayTotal> {
  const days = new Map<string, DayTotal>();
  for (const row of rows) days.set(row.period.slice(0, 10), { pnl: row.pnl, trades: row.trades });
  return days;
}

export function sumPnl(rows: readonly PnlBreakdownRow[]): number {
  return rows.reduce((total, row) => total + row.pnl, 0);
}

/** Short weekday names, Monday first in every language (1 January 2024 was a Monday). */
export function weekdayLabels(language: string): string[] {
  const format = new Intl.DateTimeFormat(language, { weekday: 'short' });
  return Array.from({ length: 7 }, (_, index) => format.format(new Date(2024, 0, 1 + index)));
}

export function monthTitle(year: number, month: number, language: string): string {
  return new Intl.DateTimeFormat(language, { month: 'long', year: 'numeric' }).format(new Date(year, month - 1, 1));
}
