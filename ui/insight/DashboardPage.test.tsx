import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AnalyticsSummary, EmotionPnlRow, EquityPoint } from '../api/analytics';
import type { Trade } from '../api/trades';
import { renderWithFrame } from '../test/renderWithFrame';
import { ok, problem, stubService, trade, type SentRequest } from '../test/fakeService';
import { DashboardPage } from './DashboardPage';
import { EMPTY_SUMMARY } from './dashboardFigures';

afterEach(() => {
  vi.unstubAllGlobals();
});

type Service = {
  summary?: Partial<AnalyticsSummary> | 'fail';
  curve?: EquityPoint[];
  emotions?: EmotionPnlRow[];
  trades?: Trade[];
  days?: { period: string; pnl: number; trades: number }[];
};

function serve({ summary = {}, curve = [], emotions = [], trades = [], days = [] }: Service): SentRequest[] {
  return stubService((request) => {
    const path = new URL(request.path, 'http://service').pathname;
    if (path === '/analytics/summary')
      return summary === 'fail' ? problem(500, 'boom') : ok({ ...EMPTY_SUMMARY, ...summary });
    if (path === '/analytics/equity-curve') return ok({ data: curve });
    if (path === '/analytics/emotions') return ok({ data: emotions });
    if (path === '/analytics/pnl-breakdown') return ok({ data: days });
    if (path === '/trades') return ok({ data: trades, pagination: { has_more: false } });
    return undefined;
  });
}

function showDashboard() {
  return renderWithFrame(
    <MemoryRouter>
      <DashboardPage />
    </MemoryRouter>,
  );
}

async function tile(label: string): Promise<HTMLElement> {
  const caption = await screen.findByText(label, { selector: 'p' });
  const value = caption.nextElementSibling;
  if (!(value instanceof HTMLElement)) throw new Error(`no value under ${label}`);
  return value;
}

const closedTrade = trade({ id: 'closed-1', status: 'closed', pnl: '140', closed_at: '2026-06-27T10:00:00.000Z' });
const today = new Date();
const todayText = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
const closedSummary: Partial<AnalyticsSummary> = {
  total_trades: 3,
  all_trades: 4,
  winning_trades: 2,
  win_rate: 66.7,
  total_pnl: '-40.5',
  weekly_pnl: '12',
};

describe('DashboardPage', () => {
  it('welcomes a new trader with the activation card and every empty state', async () => {
    serve({});
    const { frame } = showDashboard();
    expect(await screen.findByRole('heading', { name: 'Welcome to Keldran' })).toBeTruthy();
    expect(screen.getByText('No trades yet')).toBeTruthy();
    expect(screen.getByText('Close a few trades with emotions tagged to see this chart.')).toBeTruthy();
    expect(screen.getByText('No recent activity')).toBeTruthy();
    expect(screen.queryByText(/Set your starting capital/)).toBeNull();
    expect(screen.queryByRole('link', { name: 'Weekly Review' })).toBeNull();
    expect(screen.queryByText('P&L Calendar')).toBeNull();
    expect((await tile('Total P&L')).textContent).toBe('—');
    expect((await tile('Win Rate')).textContent).toBe('0%');
    expect((await tile('This Week')).textContent).toBe('$0.00');
    expect((await tile('Trades')).textContent).toBe('0');

    const firstTradeButtons = screen.getAllByRole('button', { name: 'Log first trade' });
    expect(firstTradeButtons.length).toBeGreaterThanOrEqual(3);
    for (const button of firstTradeButtons) await userEvent.click(button);
    expect(frame.openNewTrade).toHaveBeenCalledTimes(firstTradeButtons.length);
  });

  it('sends a trader with only open trades to close them and to set a capital', async () => {
    serve({ summary: { all_trades: 2, total_trades: 0 }, trades: [trade({ id: 'a' }), trade({ id: 'b' })] });
    showDashboard();
    expect(await screen.findByText('No closed trades yet')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'View trades' }).getAttribute('href')).toBe('/trades');
    expect(screen.getByText('You have open trades — close them with emotion tags to see this chart.')).toBeTruthy();
    expect((await screen.findByRole('link', { name: 'Settings' })).getAttribute('href')).toBe('/settings');
    expect(screen.queryByRole('heading', { name: 'Welcome to Keldran' })).toBeNull();
    expect(screen.queryByText('P&L Calendar')).toBeNull();
    expect(screen.queryByRole('link', { name: 'Weekly Review' })).toBeNull();
  });

  it('shows the figures, curve, calendar, emotions and recent trades of a trader with closed trades', async () => {
    serve({
      summary: closedSummary,
      curve: [
        { date: '2026-06-26', cumulative_pnl: 20 },
        { date: '2026-06-27', cumulative_pnl: -40.5 },
      ],
      emotions: [{ emotion: 'Fear', pnl: -60, color: '#e03e3e', trades: 2 }],
      trades: [closedTrade],
      days: [{ period: todayText, pnl: -40.5, trades: 3 }],
    });
    showDashboard();
    expect(await screen.findByRole('img', { name: 'Equity curve' })).toBeTruthy();
    const total = await tile('Total P&L');
    expect(total.textContent).toBe('-$40.50');
    expect(total.classList.contains('text-loss')).toBe(true);
    expect((await tile('Win Rate')).textContent).toBe('66.7%');
    expect((await tile('This Week')).textContent).toBe('+$12.00');
    expect((await tile('Trades')).textContent).toBe('4');
    expect(screen.getByRole('link', { name: 'Weekly Review' }).getAttribute('href')).toBe('/review');
    expect(await screen.findByRole('button', { name: `Open ${todayText}` })).toBeTruthy();
    expect(screen.getByText('Fear')).toBeTruthy();
    expect(screen.getByText('+$140.00')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Welcome to Keldran' })).toBeNull();
  });

  it("asks for the calendar's month with the other figures, before the summary has answered", async () => {
    let answerSummary = () => {};
    const summaryHeld = new Promise<void>((release) => {
      answerSummary = release;
    });
    const sent = stubService(async (request) => {
      const path = new URL(request.path, 'http://service').pathname;
      if (path === '/analytics/summary') {
        await summaryHeld;
        return ok({ ...EMPTY_SUMMARY, ...closedSummary });
      }
      if (path === '/analytics/pnl-breakdown') return ok({ data: [{ period: todayText, pnl: -40.5, trades: 3 }] });
      if (path === '/trades') return ok({ data: [closedTrade], pagination: { has_more: false } });
      return ok({ data: [] });
    });
    showDashboard();
    await waitFor(() =>
      expect(sent.some((request) => request.path.startsWith('/analytics/pnl-breakdown?'))).toBe(true),
    );
    expect(screen.queryByText('P&L Calendar')).toBeNull();

    answerSummary();
    expect(await screen.findByRole('button', { name: `Open ${todayText}` })).toBeTruthy();
    expect(sent.filter((request) => request.path.startsWith('/analytics/pnl-breakdown?'))).toHaveLength(1);
  });

  it('shows the capital without a goal section when no goal is set, and a negative balance with its minus', async () => {
    serve({
      summary: { ...closedSummary, starting_capital: '100', computed_balance: '-20', growth_percent: -120 },
      trades: [closedTrade],
    });
    showDashboard();
    expect((await tile('Starting Capital')).textContent).toBe('$100.00');
    expect((await tile('Computed Balance')).textContent).toBe('-$20.00');
    const growth = await tile('Growth');
    expect(growth.textContent).toBe('-120.00%');
    expect(growth.classList.contains('text-loss')).toBe(true);
    expect(screen.queryByText('Monthly Goal')).toBeNull();
    expect(screen.queryByRole('link', { name: 'Settings' })).toBeNull();
  });

  it.each([
    [130, '100%', 'bg-profit', '130% of monthly goal reached'],
    [-20, '0%', 'bg-accent', '-20% of monthly goal reached'],
    [null, '0%', 'bg-accent', '0% of monthly goal reached'],
  ])('a goal progress of %j fills %s of the bar', async (progress, width, fill, caption) => {
    serve({
      summary: {
        ...closedSummary,
        starting_capital: '1000',
        computed_balance: '1100',
        growth_percent: 10,
        monthly_goal_percent: '5.50',
        month_goal_target: '55',
        month_pnl: '71.5',
        month_goal_progress: progress,
      },
      trades: [closedTrade],
    });
    showDashboard();
    expect(await screen.findByText(caption)).toBeTruthy();
    const bar = screen.getByRole('progressbar', { name: 'Monthly Goal' });
    const barFill = bar.firstElementChild as HTMLElement;
    expect(barFill.style.width).toBe(width);
    expect(barFill.classList.contains(fill)).toBe(true);
    expect(screen.getByText('+5.50%')).toBeTruthy();
    expect(screen.getByText(/target P&L: \$55\.00/)).toBeTruthy();
    expect(screen.getByText('This month: +$71.50')).toBeTruthy();
  });

  it('shows money in the reporting currency, except in the curve, bars and trade rows', async () => {
    serve({
      summary: { ...closedSummary, reporting_currency: 'TRY', starting_capital: '1000', computed_balance: '959.5' },
      curve: [{ date: '2026-06-27', cumulative_pnl: -40.5 }],
      emotions: [{ emotion: 'Calm', pnl: 25, trades: 1 }],
      trades: [closedTrade],
      days: [{ period: todayText, pnl: 1234.56, trades: 1 }],
    });
    showDashboard();
    expect((await tile('Total P&L')).textContent).toBe('-₺40.50');
    expect((await tile('Computed Balance')).textContent).toBe('₺959.50');
    const day = await screen.findByRole('button', { name: `Open ${todayText}` });
    expect(within(day).getByText('+₺1235')).toBeTruthy();
    expect(screen.getByText('This month: +₺1234.56')).toBeTruthy();
    expect(screen.getByText('+$25.00')).toBeTruthy();
    expect(screen.getByText('+$140.00')).toBeTruthy();
  });

  it('asks for the summary, the 90-day curve and the emotions again when 90D is chosen, and nothing for the chosen period', async () => {
    const sent = serve({ summary: closedSummary, trades: [closedTrade] });
    showDashboard();
    await screen.findByRole('link', { name: 'Weekly Review' });
    const analytics = () =>
      sent.filter((request) => request.path.startsWith('/analytics/') && !request.path.includes('pnl-breakdown'));
    const before = analytics().length;
    await userEvent.click(screen.getByRole('button', { name: '30D' }));
    await userEvent.click(screen.getByRole('button', { name: '90D' }));
    await waitFor(() => expect(analytics()).toHaveLength(before + 3));
    expect(
      analytics()
        .slice(before)
        .map((request) => request.path)
        .sort(),
    ).toEqual(['/analytics/emotions', '/analytics/equity-curve?days=90', '/analytics/summary']);
  });

  it('falls back to the empty summary when the analytics fail', async () => {
    serve({ summary: 'fail', trades: [closedTrade] });
    showDashboard();
    expect(await screen.findByRole('link', { name: 'Settings' })).toBeTruthy();
    expect((await tile('Total P&L')).textContent).toBe('—');
    expect(screen.queryByRole('link', { name: 'Weekly Review' })).toBeNull();
  });
});
