import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { fromZonedInputValue, toZonedInputValue, zonedDay, zonedToday } from './zonedTime';

// The machine runs in a zone of its own, so every answer must come from the zone asked for.
let savedZone: string | undefined;
beforeAll(() => {
  savedZone = process.env.TZ;
  process.env.TZ = 'Asia/Tokyo';
});
afterAll(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});
afterEach(() => {
  vi.useRealTimers();
});

const NEW_YORK = 'America/New_York';

describe('toZonedInputValue', () => {
  it.each([
    ['2026-06-28T14:05:59.999Z', NEW_YORK, '2026-06-28T10:05'],
    ['2026-01-15T04:30:00Z', NEW_YORK, '2026-01-14T23:30'],
    [new Date('2026-03-08T07:00:00Z'), NEW_YORK, '2026-03-08T03:00'],
    ['2026-11-01T05:30:00Z', NEW_YORK, '2026-11-01T01:30'],
    ['2026-09-02T22:30:00Z', 'Europe/Istanbul', '2026-09-03T01:30'],
    ['2026-09-02T22:30:00Z', 'UTC', '2026-09-02T22:30'],
    ['not a date', 'UTC', ''],
  ])('shows %j in %s as %j', (value, zone, expected) => {
    expect(toZonedInputValue(value, zone)).toBe(expected);
  });

  it.each([undefined, null, ''])('shows the current time for %j', (value) => {
    vi.useFakeTimers({ now: new Date('2026-12-01T17:45:30Z'), toFake: ['Date'] });
    expect(toZonedInputValue(value, NEW_YORK)).toBe('2026-12-01T12:45');
  });
});

describe('fromZonedInputValue', () => {
  it.each([
    ['2026-06-28T10:05', NEW_YORK, '2026-06-28T14:05:00.000Z'],
    ['2026-01-14T23:30', NEW_YORK, '2026-01-15T04:30:00.000Z'],
    ['2026-06-28T10:05:07.5', NEW_YORK, '2026-06-28T14:05:07.500Z'],
    // 02:30 does not exist on the day clocks jump forward; it lands one hour later.
    ['2026-03-08T02:30', NEW_YORK, '2026-03-08T07:30:00.000Z'],
    // 01:30 happens twice on the day clocks go back; the first is meant.
    ['2026-11-01T01:30', NEW_YORK, '2026-11-01T05:30:00.000Z'],
    ['2026-09-03T01:30', 'Europe/Istanbul', '2026-09-02T22:30:00.000Z'],
    ['2026-09-03T01:30', 'UTC', '2026-09-03T01:30:00.000Z'],
  ])('reads %j in %s as %j', (text, zone, expected) => {
    expect(fromZonedInputValue(text, zone)).toBe(expected);
  });

  it.each(['', 'yesterday', '2026-02-30T10:00', '2026-06-28T24:00', '2026-06-28'])(
    'takes the current time for %j',
    (text) => {
      vi.useFakeTimers({ now: new Date('2026-12-01T17:45:30.250Z'), toFake: ['Date'] });
      expect(fromZonedInputValue(text, NEW_YORK)).toBe('2026-12-01T17:45:30.250Z');
    },
  );

  it('gives back what toZonedInputValue shows, to the minute, on a day clocks go back', () => {
    const shown = toZonedInputValue('2026-11-01T05:59:41.000Z', NEW_YORK);
    expect(fromZonedInputValue(shown, NEW_YORK)).toBe('2026-11-01T05:59:00.000Z');
  });
});

describe('zonedDay and zonedToday', () => {
  it.each([
    ['2026-09-02T22:30:00Z', 'Europe/Istanbul', '2026-09-03'],
    ['2026-09-02T22:30:00Z', 'UTC', '2026-09-02'],
    ['2026-09-03T03:00:00Z', NEW_YORK, '2026-09-02'],
  ])('%s is on %s the day %s', (instant, zone, day) => {
    expect(zonedDay(Date.parse(instant), zone)).toBe(day);
    const today = zonedToday(zone, Date.parse(instant));
    expect([today.getFullYear(), today.getMonth() + 1, today.getDate()].join('-')).toBe(
      day.split('-').map(Number).join('-'),
    );
  });
});
