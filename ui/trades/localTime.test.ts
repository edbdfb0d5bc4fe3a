import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { fromLocalInputValue, toLocalInputValue } from './localTime';

// A zone with daylight saving, so the helpers must use the offset of the moment, not of today.
const kZone = 'America/New_York';
let savedZone: string | undefined;

beforeAll(() => {
  savedZone = process.env.TZ;
  process.env.TZ = kZone;
});

afterAll(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

afterEach(() => {
  vi.useRealTimers();
});

describe('toLocalInputValue', () => {
  it.each([
    ['2026-06-28T14:05:59.999Z', '2026-06-28T10:05'],
    ['2026-01-15T04:30:00Z', '2026-01-14T23:30'],
    [new Date('2026-03-08T07:00:00Z'), '2026-03-08T03:00'],
    ['2026-11-01T05:30:00Z', '2026-11-01T01:30'],
    ['not a date', ''],
  ])('shows %j as %j', (value, expected) => {
    expect(toLocalInputValue(value)).toBe(expected);
  });

  it.each([undefined, null, ''])('shows the current time for %j', (value) => {
    vi.useFakeTimers({ now: new Date('2026-12-01T17:45:30Z'), toFake: ['Date'] });
    expect(toLocalInputValue(value)).toBe('2026-12-01T12:45');
  });
});

describe('fromLocalInputValue', () => {
  it.each([
    ['2026-06-28T10:05', '2026-06-28T14:05:00.000Z'],
    ['2026-01-14T23:30', '2026-01-15T04:30:00.000Z'],
    ['2026-06-28T10:05:07.5', '2026-06-28T14:05:07.500Z'],
    // 02:30 does not exist on the day clocks jump forward; it lands one hour later.
    ['2026-03-08T02:30', '2026-03-08T07:30:00.000Z'],
  ])('reads %j as %j', (text, expected) => {
    expect(fromLocalInputValue(text)).toBe(expected);
  });

  it.each(['', 'yesterday', '2026-02-30T10:00', '2026-06-28T24:00', '2026-06-28'])(
    'takes the current time for %j',
    (text) => {
      vi.useFakeTimers({ now: new Date('2026-12-01T17:45:30.250Z'), toFake: ['Date'] });
      expect(fromLocalInputValue(text)).toBe('2026-12-01T17:45:30.250Z');
    },
  );

  it('gives back what toLocalInputValue shows, to the minute', () => {
    const shown = toLocalInputValue('2026-11-01T05:59:41.000Z');
    expect(fromLocalInputValue(shown)).toBe('2026-11-01T05:59:00.000Z');
  });
});
