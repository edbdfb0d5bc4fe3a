import { describe, expect, it } from 'vitest';
import {
  buildMonthGrid,
  currentMonth,
  dailyPnlMap,
  monthRange,
  monthTitle,
  shiftMonth,
  sumPnl,
  weekdayLabels,
} from './monthMath';

describe('monthRange', () => {
  it.each([
    [2024, 2, '2024-02-01', '2024-02-29'],
    [2023, 2, '2023-02-01', '2023-02-28'],
    [1900, 2, '1900-02-01', '1900-02-28'],
    [2000, 2, '2000-02-01', '2000-02-29'],
    [2023, 12, '2023-12-01', '2023-12-31'],
    [2024, 9, '2024-09-01', '2024-09-30'],
  ])('%i-%i runs from %s to %s', (year, month, from, to) => {
    expect(monthRange(year, month)).toEqual({ from, to });
  });
});

describe('shiftMonth', () => {
  it.each([
    [2024, 1, -1, 2023, 12],
    [2024, 12, 1, 2025, 1],
    [2024, 3, -15, 2022, 12],
    [2024, 11, 26, 2027, 1],
    [2024, 6, 0, 2024, 6],
  ])('%i-%i shifted by %i is %i-%i', (year, month, delta, toYear, toMonth) => {
    expect(shiftMonth(year, month, delta)).toEqual({ year: toYear, month: toMonth });
  });
});

it('currentMonth is the local month, with months counted from 1', () => {
  expect(currentMonth(new Date(2024, 11, 31, 23, 59))).toEqual({ year: 2024, month: 12 });
});

describe('buildMonthGrid', () => {
  it.each([
    // year, month, weeks, leading blanks, trailing blanks
    [2021, 2, 4, 0, 0],
    [2024, 1, 5, 0, 4],
    [2024, 9, 6, 6, 6],
    [2024, 2, 5, 3, 3],
  ])('%i-%i has %i weeks, %i blanks before and %i after', (year, month, weeks, lead, trail) => {
    const grid = buildMonthGrid(year, month);
    expect(grid).toHaveLength(weeks);
    expect(grid.every((week) => week.length === 7)).toBe(true);
    const cells = grid.flat();
    const firstDay = cells.findIndex((cell) => cell.inMonth);
    expect(firstDay).toBe(lead);
    expect([...cells].reverse().findIndex((cell) => cell.inMonth)).toBe(trail);
    expect(cells.filter((cell) => !cell.inMonth).every((cell) => cell.date === null && cell.dayOfMonth === 0)).toBe(
      true,
    );
  });

  it('numbers the days in order with their dates', () => {
    const days = buildMonthGrid(2024, 9)
      .flat()
      .filter((cell) => cell.inMonth);
    expect(days).toHaveLength(30);
    expect(days[0]).toEqual({ date: '2024-09-01', dayOfMonth: 1, inMonth: true });
    expect(days[29]).toEqual({ date: '2024-09-30', dayOfMonth: 30, inMonth: true });
    expect(buildMonthGrid(2024, 1)[0]?.[0]?.date).toBe('2024-01-01');
  });
});

describe('day totals', () => {
  const rows = [
    { period: '2024-09-02', pnl: 10, trades: 1 },
    { period: '2024-09-03T00:00:00', pnl: -4.5, trades: 2 },
    { period: '2024-09-03', pnl: 7.25, trades: 3 },
  ];

  it('keys a day by the first ten characters; a later row of the same day wins', () => {
    const days = dailyPnlMap(rows);
    expect(days.get('2024-09-02')).toEqual({ pnl: 10, trades: 1 });
    expect(days.get('2024-09-03')).toEqual({ pnl: 7.25, trades: 3 });
    expect(days.size).toBe(2);
  });

  it('sums every row, also those of a repeated day', () => {
    expect(sumPnl(rows)).toBe(12.75);
    expect(sumPnl([])).toBe(0);
  });
});

describe('labels', () => {
  it.each([
    ['en', ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']],
    ['tr', ['Pzt', 'Sal', 'Çar', 'Per', 'Cum', 'Cmt', 'Paz']],
  ])('weekdays in %s begin with Monday', (language, labels) => {
    expect(weekdayLabels(language)).toEqual(labels);
  });

  it.each([
    ['en', 'September 2024'],
    ['tr', 'Eylül 2024'],
  ])('month title in %s', (language, title) => {
    expect(monthTitle(2024, 9, language)).toBe(title);
  });
});
