import { describe, expect, it } from 'vitest';
import type { PerformanceReport } from '../api/analytics';
import { durationOf, formatStreak, performanceFigure, rangeOfPeriod } from './performanceFigures';

function report(overrides: Partial<PerformanceReport> = {}): PerformanceReport {
  return {
    trades: 4,
    wins: 2,
    losses: 1,
    breakeven: 1,
    win_rate: 50,
    net_pnl: '12.5',
    gross_profit: '20',
    gross_loss: '7.5',
    profit_factor: 2.6667,
    avg_win: '10',
    avg_loss: '-7.5',
    payoff_ratio: 1.3333,
    expectancy: '3.125',
    largest_win: '15',
    largest_loss: '-7.5',
    max_drawdown: '7.5',
    max_drawdown_percent: 0.7426,
    longest_win_streak: 2,
    longest_loss_streak: 1,
    current_streak: -1,
    avg_hold_seconds: 5400,
    avg_hold_seconds_win: 59,
    avg_hold_seconds_loss: 200000,
    r_trades: 2,
    avg_r: 0.75,
    total_r: 1.5,
    ...overrides,
  };
}

describe('performance figures', () => {
  it.each([
    ['netPnl', { text: '+$12.50', tone: 'profit' }],
    ['winRate', { text: '50.0%', tone: 'neutral' }],
    ['profitFactor', { text: '2.67', tone: 'neutral' }],
    ['avgLoss', { text: '-$7.50', tone: 'loss' }],
    ['maxDrawdown', { text: '$7.50', tone: 'loss' }],
    ['maxDrawdownPercent', { text: '0.74%', tone: 'neutral' }],
    ['currentStreak', { text: '-1', tone: 'loss' }],
    ['avgR', { text: '+0.75R', tone: 'profit' }],
    ['avgHold', { unit: 'hours', hours: 1, minutes: 30 }],
    ['avgHoldLoss', { unit: 'days', days: 2, hours: 7 }],
  ] as const)('shows %s', (figure, expected) => {
    expect(performanceFigure(report(), figure, 'USDT')).toEqual(expected);
  });

  it('marks what a period without losses, capital, stops or trades cannot have', () => {
    const empty = report({
      profit_factor: null,
      payoff_ratio: null,
      avg_loss: null,
      max_drawdown: '0',
      max_drawdown_percent: null,
      avg_hold_seconds: null,
      avg_r: null,
    });
    expect(performanceFigure(empty, 'profitFactor', 'USDT')).toEqual({ text: '—', tone: 'neutral' });
    expect(performanceFigure(empty, 'avgLoss', 'USDT')).toEqual({ text: '—', tone: 'neutral' });
    expect(performanceFigure(empty, 'maxDrawdown', 'USDT')).toEqual({ text: '$0.00', tone: 'neutral' });
    expect(performanceFigure(empty, 'maxDrawdownPercent', 'USDT')).toEqual({ text: '—', tone: 'neutral' });
    expect(performanceFigure(empty, 'avgHold', 'USDT')).toBeNull();
    expect(performanceFigure(empty, 'avgR', 'USDT')).toBeNull();
  });

  it.each([
    [0, { unit: 'seconds', seconds: 0 }],
    [59.6, { unit: 'minutes', minutes: 1 }],
    [3599, { unit: 'minutes', minutes: 59 }],
    [86399, { unit: 'hours', hours: 23, minutes: 59 }],
    [90000, { unit: 'days', days: 1, hours: 1 }],
  ])('splits a hold of %s seconds', (seconds, expected) => {
    expect(durationOf(seconds)).toEqual(expected);
  });

  it('signs streaks by their kind', () => {
    expect(formatStreak(3)).toEqual({ text: '+3', tone: 'profit' });
    expect(formatStreak(0)).toEqual({ text: '0', tone: 'neutral' });
  });

  it.each([
    // 22:30 UTC is already the next day in Istanbul, not yet in New York.
    ['2026-03-03T22:30:00Z', 'Europe/Istanbul', '7', { from: '2026-02-26', to: '2026-03-04' }],
    ['2026-03-03T22:30:00Z', 'America/New_York', '7', { from: '2026-02-25', to: '2026-03-03' }],
    ['2026-03-01T05:00:00Z', 'America/Los_Angeles', '30', { from: '2026-01-30', to: '2026-02-28' }],
    // A leap day inside the year counted back.
    ['2024-03-01T10:00:00Z', 'Pacific/Kiritimati', '365', { from: '2023-03-04', to: '2024-03-02' }],
    ['2026-03-03T22:30:00Z', 'Europe/Istanbul', 'all', {}],
  ] as const)(
    'counts a period back from today on the account’s clocks: %s in %s, %s days',
    (now, zone, period, range) => {
      expect(rangeOfPeriod(period, new Date(now), zone)).toEqual(range);
    },
  );
});
