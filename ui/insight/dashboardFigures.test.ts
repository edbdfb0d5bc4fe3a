import { describe, expect, it } from 'vitest';
import type { AnalyticsSummary } from '../api/analytics';
import { dashboardFigures, EMPTY_SUMMARY } from './dashboardFigures';

const summary = (overrides: Partial<AnalyticsSummary>): AnalyticsSummary => ({ ...EMPTY_SUMMARY, ...overrides });

describe('dashboard figures', () => {
  it.each([
    ['a balance below zero keeps its minus', { computed_balance: '-250.5' }, '-$250.50'],
    ['a positive balance has no plus', { computed_balance: 1200 }, '$1200.00'],
    ['a zero balance', { computed_balance: '0' }, '$0.00'],
    ['a TRY balance below zero', { computed_balance: -12, reporting_currency: 'TRY' }, '-₺12.00'],
  ])('%s', (_name, overrides, text) => {
    const balance = dashboardFigures(summary(overrides)).balance;
    expect(balance).toEqual({ text, tone: 'neutral' });
  });

  it.each([
    [130, 100, 130],
    [-20, 0, -20],
    [null, 0, 0],
    [42.5, 42.5, 43],
    [-20.5, 0, -21],
  ])('progress %j fills %d and reads %d', (progress, fill, percent) => {
    const figures = dashboardFigures(summary({ month_goal_progress: progress }));
    expect([figures.progressFill, figures.progressPercent]).toEqual([fill, percent]);
  });

  it.each([
    ['capital and goal', { starting_capital: '1000', monthly_goal_percent: '5' }, true, true],
    ['capital without goal', { starting_capital: '1000', monthly_goal_percent: '' }, true, false],
    ['goal without capital', { starting_capital: null, monthly_goal_percent: '5' }, false, false],
    ['an empty capital', { starting_capital: '' }, false, false],
  ])('%s', (_name, overrides, hasCapital, hasGoal) => {
    expect(dashboardFigures(summary(overrides))).toMatchObject({ hasCapital, hasGoal });
  });

  it('takes the closed count when the count of all trades is missing', () => {
    expect(dashboardFigures(summary({ all_trades: undefined, total_trades: 3 })).tradeCount).toBe(3);
    expect(dashboardFigures(summary({ all_trades: null, total_trades: 2 })).tradeCount).toBe(2);
  });

  it('shows the goal exactly as sent', () => {
    expect(dashboardFigures(summary({ monthly_goal_percent: '5.50' })).goalPercent).toBe('+5.50%');
  });
});
