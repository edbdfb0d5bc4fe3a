import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from './apiError';
import { API_BASE_URL } from './config';
import {
  getAnalyticsSummary,
  getDailyPnl,
  getEmotionPnl,
  getEquityCurve,
  getPlannedVsActualRr,
  getPnlBreakdown,
  periodDays,
  PERIOD_CHOICES,
  RR_ROWS_SHOWN,
} from './analytics';
import { clearTokens, storeTokens } from './tokens';

let sentUrls: string[] = [];
let sentHeaders: Headers[] = [];

function replyWith(status: number, body: unknown) {
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      sentUrls.push(url);
      sentHeaders.push(new Headers(init.headers));
      return new Response(JSON.stringify(body), { status });
    }),
  );
}

beforeEach(() => {
  sentUrls = [];
  sentHeaders = [];
  storeTokens({ access_token: 'access-1', refresh_token: 'refresh-1' });
});

afterEach(() => {
  vi.unstubAllGlobals();
  clearTokens();
});

describe('analytics calls', () => {
  it.each([
    ['summary', () => getAnalyticsSummary(), '/analytics/summary'],
    ['curve, default 30 days', () => getEquityCurve(), '/analytics/equity-curve?days=30'],
    ['curve, 90 days', () => getEquityCurve(90), '/analytics/equity-curve?days=90'],
    ['emotions', () => getEmotionPnl(), '/analytics/emotions'],
    ['breakdown, defaults', () => getPnlBreakdown(), '/analytics/pnl-breakdown?days=30&group=day'],
    ['breakdown, 90 weekly', () => getPnlBreakdown(90, 'week'), '/analytics/pnl-breakdown?days=90&group=week'],
    [
      'daily P&L of September 2024',
      () => getDailyPnl('2024-09-01', '2024-09-30'),
      '/analytics/pnl-breakdown?group=day&from=2024-09-01&to=2024-09-30',
    ],
    [
      'planned vs actual, the rows shown',
      () => getPlannedVsActualRr(),
      `/analytics/planned-vs-actual-rr?limit=${RR_ROWS_SHOWN}`,
    ],
    ['planned vs actual, 100 rows', () => getPlannedVsActualRr(100), '/analytics/planned-vs-actual-rr?limit=100'],
  ])('%s asks the right path with the access token', async (_name, call, path) => {
    replyWith(200, { data: [] });
    await call();
    expect(sentUrls).toEqual([`${API_BASE_URL}${path}`]);
    expect(sentHeaders[0]?.get('Authorization')).toBe('Bearer access-1');
  });

  it('hands back the reply as it came', async () => {
    const reply = { data: [{ date: '2024-09-02', cumulative_pnl: 12.5 }] };
    replyWith(200, reply);
    await expect(getEquityCurve(7)).resolves.toEqual(reply);
  });

  it('fails with the service status instead of catching it', async () => {
    replyWith(503, { detail: 'Down for maintenance' });
    const failure = await getAnalyticsSummary().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 503, message: 'Down for maintenance' });
  });
});

describe('periods', () => {
  it('offers 7, 30 and 90 days in this order', () => {
    expect(PERIOD_CHOICES).toEqual(['7', '30', '90']);
  });

  it.each([
    ['7', 7],
    ['30', 30],
    ['90', 90],
    ['365', 30],
    ['', 30],
    ['7 ', 30],
  ])('period %j is %i days', (period, days) => {
    expect(periodDays(period)).toBe(days);
  });
});
