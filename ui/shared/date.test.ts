import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { formatDate, formatDateTime } from './date';

let savedZone: string | undefined;

beforeEach(() => {
  savedZone = process.env.TZ;
});

afterEach(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

describe('formatDate', () => {
  it.each<[string, string, string, string]>([
    ['UTC', 'en-US', '2026-01-05T10:30:00Z', 'Jan 5, 2026'],
    ['UTC', 'en-US', '2026-01-05T10:30:00.123456Z', 'Jan 5, 2026'],
    ['UTC', 'en-US', '2026-01-05', 'Jan 5, 2026'],
    ['UTC', 'tr-TR', '2026-01-05', '5 Oca 2026'],
    ['UTC', 'en-US', '2024-02-29', 'Feb 29, 2024'],
    // A date-only text is midnight UTC: west of UTC that is the evening before.
    ['America/New_York', 'en-US', '2026-01-05', 'Jan 4, 2026'],
    ['Asia/Tokyo', 'en-US', '2026-01-05', 'Jan 5, 2026'],
    // The local date of the instant, not the date written in the text.
    ['Asia/Tokyo', 'en-US', '2026-01-05T20:00:00Z', 'Jan 6, 2026'],
    ['UTC', 'en-US', '2026-01-05T23:30:00-02:00', 'Jan 6, 2026'],
  ])('in %s and %s, %s shows %s', (zone, locale, text, expected) => {
    process.env.TZ = zone;
    expect(formatDate(text, locale)).toBe(expected);
  });

  it.each<[string, string | null | undefined]>([
    ['nothing', undefined],
    ['null', null],
    ['the empty text', ''],
    ['a word', 'yesterday'],
    ['a bare number', '2'],
    ['a day that does not exist', '2026-02-30'],
    ['a month that does not exist', '2026-13-01'],
    ['a non-leap 29 February', '2025-02-29'],
    ['a US-style date', '01/05/2026'],
  ])('shows the missing mark for %s', (_case, text) => {
    expect(formatDate(text, 'en-US')).toBe('—');
  });
});

describe('formatDateTime', () => {
  it.each<[string, string, string, string]>([
    // The account's zone decides the day and the clock, whatever this machine's zone.
    ['en-US', 'Europe/Istanbul', '2026-09-02T22:30:00Z', 'Sep 3, 2026, 01:30'],
    ['en-US', 'UTC', '2026-09-02T22:30:00Z', 'Sep 2, 2026, 22:30'],
    ['tr-TR', 'Europe/Istanbul', '2026-09-02T09:05:00Z', '2 Eyl 2026 12:05'],
    ['en-US', 'America/New_York', '2026-01-05T00:00:00Z', 'Jan 4, 2026, 19:00'],
  ])('in %s and %s, %s shows %s', (locale, zone, text, expected) => {
    expect(formatDateTime(text, locale, zone)).toBe(expected);
  });

  it('shows the missing mark for a text that is no time', () => {
    expect(formatDateTime('2026-02-30', 'en-US', 'UTC')).toBe('—');
  });
});
