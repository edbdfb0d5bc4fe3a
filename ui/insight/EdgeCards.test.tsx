import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PerformanceReport } from '../api/analytics';
import { renderWithFrame } from '../test/renderWithFrame';
import { ok, problem, stubService, type SentRequest } from '../test/fakeService';
import { BreakdownCard } from './BreakdownCard';
import { PerformanceCard } from './PerformanceCard';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const REPORT: PerformanceReport = {
  trades: 5,
  wins: 2,
  losses: 3,
  breakeven: 0,
  win_rate: 40,
  net_pnl: '6',
  gross_profit: '15',
  gross_loss: '9',
  profit_factor: 1.6667,
  avg_win: '7.5',
  avg_loss: '-3',
  payoff_ratio: 2.5,
  expectancy: '1.2',
  largest_win: '10',
  largest_loss: '-4',
  max_drawdown: '7',
  max_drawdown_percent: 6.6667,
  longest_win_streak: 1,
  longest_loss_streak: 2,
  current_streak: -1,
  avg_hold_seconds: 5400,
  avg_hold_seconds_win: 600,
  avg_hold_seconds_loss: 90000,
  r_trades: 2,
  avg_r: -0.25,
  total_r: -0.5,
};

function queries(sent: SentRequest[], path: string): URLSearchParams[] {
  return sent
    .map((request) => new URL(request.path, 'http://service'))
    .filter((url) => url.pathname === path)
    .map((url) => url.searchParams);
}

function figure(label: string): HTMLElement {
  const term = screen.getByText(label, { selector: 'dt' });
  return term.parentElement as HTMLElement;
}

describe('PerformanceCard', () => {
  it('shows every figure under its name, explains it on hover and narrows to a chosen period', async () => {
    const user = userEvent.setup();
    const sent = stubService((request) => (request.path.startsWith('/analytics/performance') ? ok(REPORT) : undefined));
    renderWithFrame(<PerformanceCard tradeVersion={0} currency="USDT" />);
    expect(await screen.findByText('+$6.00')).toBeTruthy();
    expect(within(figure('Profit factor')).getByText('1.67')).toBeTruthy();
    expect(within(figure('Max drawdown')).getByText('$7.00').className).toContain('text-loss');
    expect(within(figure('Max drawdown %')).getByText('6.67%')).toBeTruthy();
    expect(within(figure('Current streak')).getByText('-1')).toBeTruthy();
    expect(within(figure('Average hold')).getByText('1 h 30 min')).toBeTruthy();
    expect(within(figure('Average hold, losses')).getByText('1 d 1 h')).toBeTruthy();
    expect(within(figure('Average R')).getByText('-0.25R').className).toContain('text-loss');
    expect(figure('Expectancy').title).toBe('Net P&L divided by the number of trades: what a trade earned on average.');
    expect(Object.fromEntries(queries(sent, '/analytics/performance')[0] ?? [])).toEqual({});

    await user.click(screen.getByRole('button', { name: '30 days' }));
    const narrowed = queries(sent, '/analytics/performance').at(-1);
    expect(narrowed?.get('from')).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(narrowed?.get('to')).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(screen.getByRole('button', { name: '30 days' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('counts a chosen period to today on the account’s clocks, not the browser’s', async () => {
    // 22:30 UTC on 3 March is 01:30 on 4 March in Istanbul.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-03T22:30:00Z'));
    const user = userEvent.setup();
    const sent = stubService((request) => {
      if (request.path === '/settings') return ok({ timezone: 'Europe/Istanbul' });
      return request.path.startsWith('/analytics/')
        ? ok(request.path.includes('breakdown') ? { data: [] } : REPORT)
        : undefined;
    });
    renderWithFrame(
      <>
        <PerformanceCard tradeVersion={0} currency="USDT" />
        <BreakdownCard tradeVersion={0} currency="USDT" />
      </>,
    );
    await screen.findByText('+$6.00');
    for (const card of ['Performance', 'Breakdown']) {
      const region = screen.getByRole('region', { name: card });
      await user.click(within(region).getByRole('button', { name: '7 days' }));
    }
    await vi.waitFor(() => expect(queries(sent, '/analytics/breakdown').at(-1)?.get('to')).toBe('2026-03-04'));
    for (const path of ['/analytics/performance', '/analytics/breakdown']) {
      const narrowed = queries(sent, path).at(-1);
      expect(narrowed?.get('from')).toBe('2026-02-26');
      expect(narrowed?.get('to')).toBe('2026-03-04');
    }
    vi.useRealTimers();
  });

  it('says in Turkish when the figures cannot be loaded', async () => {
    stubService(() => problem(500, 'Internal error'));
    renderWithFrame(<PerformanceCard tradeVersion={0} currency="USDT" />, {}, 'tr');
    expect(await screen.findByText('Rakamlar yüklenemedi')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Performans' })).toBeTruthy();
  });
});

describe('BreakdownCard', () => {
  it('groups by the chosen key and names each group the trader’s way', async () => {
    const user = userEvent.setup();
    const sent = stubService((request) => {
      const url = new URL(request.path, 'http://service');
      if (url.pathname !== '/analytics/breakdown') return undefined;
      if (url.searchParams.get('by') === 'weekday')
        return ok({
          data: [
            { key: '5', trades: 3, wins: 2, win_rate: 66.6667, pnl: '42', avg_pnl: '14', profit_factor: 8, avg_r: 1.2 },
            { key: '1', trades: 2, wins: 0, win_rate: 0, pnl: '-10', avg_pnl: '-5', profit_factor: 0, avg_r: null },
          ],
        });
      return ok({
        data: [
          {
            key: 'BTC/USDT',
            trades: 4,
            wins: 3,
            win_rate: 75,
            pnl: '30',
            avg_pnl: '7.5',
            profit_factor: null,
            avg_r: 2,
          },
        ],
      });
    });
    renderWithFrame(<BreakdownCard tradeVersion={0} currency="USDT" />);
    const btc = (await screen.findByRole('rowheader', { name: 'BTC/USDT' })).closest('tr') as HTMLElement;
    expect(within(btc).getByText('75.0%')).toBeTruthy();
    expect(within(btc).getByText('—')).toBeTruthy();

    await user.selectOptions(screen.getByLabelText('Group by'), 'Weekday');
    const friday = (await screen.findByRole('rowheader', { name: 'Friday' })).closest('tr') as HTMLElement;
    expect(within(friday).getByText('+$42.00').className).toContain('text-profit');
    expect(within(friday).getByText('+1.20R')).toBeTruthy();
    const monday = screen.getByRole('rowheader', { name: 'Monday' }).closest('tr') as HTMLElement;
    expect(within(monday).getByText('-$5.00')).toBeTruthy();
    expect(screen.getAllByRole('rowheader').map((cell) => cell.textContent)).toEqual(['Friday', 'Monday']);
    expect(queries(sent, '/analytics/breakdown').map((query) => query.get('by'))).toEqual(['symbol', 'weekday']);
  });

  it('names trades without a strategy in Turkish', async () => {
    stubService(() =>
      ok({
        data: [
          { key: null, trades: 1, wins: 1, win_rate: 100, pnl: '5', avg_pnl: '5', profit_factor: null, avg_r: null },
        ],
      }),
    );
    const user = userEvent.setup();
    renderWithFrame(<BreakdownCard tradeVersion={0} currency="USDT" />, {}, 'tr');
    await screen.findByRole('rowheader');
    await user.selectOptions(screen.getByLabelText('Gruplama'), 'Strateji');
    expect(await screen.findByRole('rowheader', { name: 'Stratejisiz' })).toBeTruthy();
  });
});
