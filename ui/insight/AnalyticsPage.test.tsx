import { screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderWithFrame } from '../test/renderWithFrame';
import { ok, problem, stubService, type Reply } from '../test/fakeService';
import { AnalyticsPage } from './AnalyticsPage';

afterEach(() => {
  vi.unstubAllGlobals();
});

const today = new Date();
const todayText = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;

function serve(rr: Reply, breakdown: Reply) {
  return stubService((request) => {
    const url = new URL(request.path, 'http://service');
    if (url.pathname === '/analytics/summary') return ok({ total_trades: 1, reporting_currency: 'TRY' });
    if (url.pathname === '/analytics/planned-vs-actual-rr') return rr;
    if (url.pathname === '/analytics/pnl-breakdown' && url.searchParams.has('from'))
      return ok({ data: [{ period: todayText, pnl: 50, trades: 1 }] });
    if (url.pathname === '/analytics/pnl-breakdown') return breakdown;
    return undefined;
  });
}

function showAnalytics() {
  return renderWithFrame(
    <MemoryRouter>
      <AnalyticsPage />
    </MemoryRouter>,
  );
}

describe('AnalyticsPage', () => {
  it('asks for and shows the first twelve R:R rows with the averages of all, and amounts in $ beside a ₺ calendar', async () => {
    const rows = Array.from({ length: 30 }, (_, i) => ({
      symbol: `C${i}/USDT`,
      planned_rr: 2,
      realized_rr: i % 2 ? 1 : -1,
    }));
    const sent = serve(
      ok({ data: rows, avg_planned: 1.85, avg_realized: -0.2 }),
      ok({ data: [{ period: todayText, pnl: 50, trades: 1 }] }),
    );
    showAnalytics();
    expect(await screen.findByText('1.85R')).toBeTruthy();
    const rrCalls = sent.filter((request) => request.path.startsWith('/analytics/planned-vs-actual-rr'));
    expect(rrCalls.map((request) => new URL(request.path, 'http://service').searchParams.get('limit'))).toEqual(['12']);
    expect(screen.getByText('-0.20R')).toBeTruthy();
    expect(screen.getByText('C11/USDT')).toBeTruthy();
    expect(screen.queryByText('C12/USDT')).toBeNull();
    expect(screen.getAllByText('2.00R → 1.00R')).toHaveLength(6);
    const day = await screen.findByRole('button', { name: `Open ${todayText}` });
    expect(within(day).getByText('+₺50.00')).toBeTruthy();
    expect(screen.getByText('+$50.00')).toBeTruthy();
  });

  it.each([
    ['an empty report', ok({ data: [] })],
    ['a failed report', problem(500, 'boom')],
  ])('shows "No R:R data yet" for %s and the empty breakdown after a failed load', async (_name, rr) => {
    serve(rr, problem(503, 'down'));
    showAnalytics();
    expect(await screen.findByText('No R:R data yet')).toBeTruthy();
    expect(await screen.findByText('No closed trades in this period')).toBeTruthy();
  });

  it('keeps the newer R:R report when the older reply lands after it', async () => {
    let releaseOld: (reply: Reply) => void = () => undefined;
    let rrCalls = 0;
    stubService((request) => {
      const url = new URL(request.path, 'http://service');
      if (url.pathname === '/analytics/summary') return ok({ total_trades: 1 });
      if (url.pathname === '/analytics/pnl-breakdown') return ok({ data: [] });
      if (url.pathname !== '/analytics/planned-vs-actual-rr') return undefined;
      rrCalls += 1;
      if (rrCalls === 1) return new Promise<Reply>((release) => (releaseOld = release));
      return ok({ data: [{ symbol: 'NEW/USDT', planned_rr: 2, realized_rr: 1 }], avg_planned: 2, avg_realized: 1 });
    });
    const page = showAnalytics();
    page.rerenderWith(
      <MemoryRouter>
        <AnalyticsPage />
      </MemoryRouter>,
      { tradeVersion: 1 },
    );
    expect(await screen.findByText('NEW/USDT')).toBeTruthy();
    releaseOld(ok({ data: [{ symbol: 'OLD/USDT', planned_rr: 1, realized_rr: 1 }], avg_planned: 1, avg_realized: 1 }));
    await new Promise((settle) => setTimeout(settle, 0));
    expect(screen.queryByText('OLD/USDT')).toBeNull();
    expect(screen.getByText('NEW/USDT')).toBeTruthy();
  });
});
