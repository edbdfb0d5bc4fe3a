import { afterAll, describe, expect, it } from 'vitest';
import type { Trade } from '../api/trades';
import { trade as storedTrade } from '../test/fakeService';
import { filterDayLabel, groupTradesByDay, parseDateParam } from './journalDays';

// The machine runs at UTC+3; the days must follow the account's zone, never the machine's.
const systemZone = process.env.TZ;
process.env.TZ = 'Europe/Istanbul';
afterAll(() => {
  if (systemZone === undefined) delete process.env.TZ;
  else process.env.TZ = systemZone;
});

function trade(id: string, overrides: Partial<Trade> = {}): Trade {
  return storedTrade({ id, status: 'closed', opened_at: '2024-09-01T10:00:00.000Z', closed_at: null, ...overrides });
}

describe('parseDateParam', () => {
  it.each([
    ['2024-09-02', '2024-09-02'],
    ['2024-13-45', '2024-13-45'],
    ['02-09-2024', null],
    ['today', null],
    ['2024-9-2', null],
    ['2024-09-02 ', null],
    ['2024-09-02T00:00', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('%j gives %j', (value, expected) => {
    expect(parseDateParam(value)).toBe(expected);
  });
});

describe('groupTradesByDay', () => {
  const labels = (groups: ReturnType<typeof groupTradesByDay>) =>
    groups.map((g) => [g.label, g.trades.map((t) => t.id)]);

  it('groups by the first local day a label is met, keeping the list order', () => {
    const list = [
      trade('A', { closed_at: '2024-09-03T09:00:00.000Z' }),
      trade('B', { status: 'open', opened_at: '2024-09-02T09:00:00.000Z' }),
      trade('C', { closed_at: '2024-09-03T08:00:00.000Z' }),
    ];
    expect(labels(groupTradesByDay(list, 'en', 'UTC'))).toEqual([
      ['Sep 3, 2024', ['A', 'C']],
      ['Sep 2, 2024', ['B']],
    ]);
  });

  it('puts an open trade under its opening day and a closed one under its closing day', () => {
    const list = [
      trade('open', { status: 'open', opened_at: '2024-09-01T09:00:00.000Z' }),
      trade('closed', { opened_at: '2024-08-25T09:00:00.000Z', closed_at: '2024-09-01T12:00:00.000Z' }),
    ];
    expect(labels(groupTradesByDay(list, 'en', 'UTC'))).toEqual([['Sep 1, 2024', ['open', 'closed']]]);
  });

  it.each([
    ['Europe/Istanbul', 'Sep 3, 2024'],
    ['UTC', 'Sep 2, 2024'],
    ['America/New_York', 'Sep 2, 2024'],
  ])('counts a close at 22:30 UTC on the day it is in %s', (zone, label) => {
    expect(groupTradesByDay([trade('late', { closed_at: '2024-09-02T22:30:00Z' })], 'en', zone)[0]?.label).toBe(label);
  });

  it.each([
    ['no stamp', { opened_at: '', closed_at: null }],
    ['an unreadable stamp', { closed_at: 'yesterday' }],
  ])('puts a trade with %s under Unknown', (_name, overrides) => {
    expect(groupTradesByDay([trade('x', overrides)], 'tr', 'UTC')[0]?.label).toBe('Unknown');
  });

  it('writes the labels in the interface language', () => {
    expect(groupTradesByDay([trade('x', { closed_at: '2024-09-02T09:00:00Z' })], 'tr', 'UTC')[0]?.label).toBe(
      '2 Eyl 2024',
    );
  });
});

describe('filterDayLabel', () => {
  it.each([
    ['en', 'Monday, September 2, 2024'],
    ['tr', '2 Eylül 2024 Pazartesi'],
  ])('in %s', (language, label) => {
    expect(filterDayLabel('2024-09-02', language)).toBe(label);
  });
});
