import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EMOTIONS, ok, problem, stubService, trade, type SentRequest } from '../test/fakeService';
import { ApiError } from './apiError';
import {
  buildSampleTrade,
  listAllTrades,
  listTrades,
  listTrash,
  loadDemoTrade,
  restoreTrade,
  RecentTradesLoader,
} from './trades';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** A service holding `count` trades, paged by the limit it is asked for. */
function pagedService(count: number, cursorOnLastPage = false) {
  const all = Array.from({ length: count }, (_, index) => trade({ id: `t${index}` }));
  return stubService((request) => {
    const url = new URL(request.path, 'http://service');
    if (url.pathname !== '/trades') return undefined;
    const limit = Number(url.searchParams.get('limit'));
    const start = Number(url.searchParams.get('cursor') ?? '0');
    const data = all.slice(start, start + limit);
    const hasMore = start + limit < all.length;
    return ok({
      data,
      pagination: { has_more: hasMore, next_cursor: hasMore || cursorOnLastPage ? String(start + limit) : null },
    });
  });
}

function limitsOf(sent: SentRequest[]): number[] {
  return sent.map((request) => Number(new URL(request.path, 'http://service').searchParams.get('limit')));
}

describe('listTrades', () => {
  it('asks for 50 trades without a cursor by default', async () => {
    const sent = stubService(() => ok({ data: [], pagination: { has_more: false } }));
    await listTrades();
    expect(sent.map((request) => [request.method, request.path])).toEqual([['GET', '/trades?limit=50']]);
  });

  it('sends the cursor after the limit, form-encoded', async () => {
    const sent = stubService(() => ok({ data: [], pagination: { has_more: false } }));
    await listTrades(20, 'a b&c=d');
    expect(sent[0]?.path).toBe('/trades?limit=20&cursor=a+b%26c%3Dd');
  });

  it('narrows the list to one day after the limit and the cursor', async () => {
    const sent = stubService(() => ok({ data: [], pagination: { has_more: false } }));
    await listTrades(50, undefined, '2024-09-03');
    await listTrades(50, 'c1', '2024-09-03');
    expect(sent.map((request) => request.path)).toEqual([
      '/trades?limit=50&date=2024-09-03',
      '/trades?limit=50&cursor=c1&date=2024-09-03',
    ]);
  });
});

describe('listAllTrades', () => {
  it.each([
    { stored: 0, max: 200, limits: [50], returned: 0 },
    { stored: 120, max: 200, limits: [50, 50, 50], returned: 120 },
    { stored: 500, max: 200, limits: [50, 50, 50, 50], returned: 200 },
    { stored: 500, max: 120, limits: [50, 50, 20], returned: 120 },
  ])('reads $stored stored trades up to $max in pages of $limits', async ({ stored, max, limits, returned }) => {
    const sent = pagedService(stored);
    const trades = await listAllTrades(max);
    expect(limitsOf(sent)).toEqual(limits);
    expect(trades).toHaveLength(returned);
    expect(new Set(trades.map((item) => item.id)).size).toBe(returned);
  });

  it('stops after one page when the cursor is empty even though more are announced', async () => {
    const sent = stubService(() => ok({ data: [trade()], pagination: { has_more: true, next_cursor: '' } }));
    expect(await listAllTrades()).toHaveLength(1);
    expect(sent).toHaveLength(1);
  });

  it('stops when no more are announced even with a cursor', async () => {
    const sent = pagedService(10, true);
    expect(await listAllTrades()).toHaveLength(10);
    expect(sent).toHaveLength(1);
  });

  it('counts a page without data as empty', async () => {
    stubService(() => ok({ pagination: { has_more: false } }));
    expect(await listAllTrades()).toEqual([]);
  });

  it('fails when a reply carries no pagination', async () => {
    stubService(() => ok({ data: [trade()] }));
    await expect(listAllTrades()).rejects.toThrow();
  });

  it('fails as a whole when a later page fails', async () => {
    let calls = 0;
    stubService(() => {
      calls += 1;
      return calls === 1
        ? ok({ data: [trade()], pagination: { has_more: true, next_cursor: 'next' } })
        : problem(500, 'Internal error');
    });
    await expect(listAllTrades()).rejects.toBeInstanceOf(ApiError);
  });
});

describe('trash and restore', () => {
  it('lists the trash with the limit and reads a missing list as empty', async () => {
    const sent = stubService(() => ok({}));
    expect(await listTrash()).toEqual([]);
    expect(sent[0]?.path).toBe('/trades/trash?limit=50');
  });

  it('restores with a bare POST: no body and no content type', async () => {
    const sent = stubService(() => ({ status: 204 }));
    await restoreTrade('t/1');
    expect(sent[0]?.method).toBe('POST');
    expect(sent[0]?.path).toBe('/trades/t%2F1/restore');
    expect(sent[0]?.rawBody).toBeUndefined();
    expect(sent[0]?.headers.has('Content-Type')).toBe(false);
  });
});

describe('the demo trade', () => {
  it('is entered two days and closed one day before the given moment', () => {
    const sample = buildSampleTrade(new Date('2026-06-28T10:00:00Z'));
    expect(sample.legs.map((item) => [item.leg_type, item.executed_at])).toEqual([
      ['entry', '2026-06-26T10:00:00.000Z'],
      ['exit', '2026-06-27T10:00:00.000Z'],
    ]);
    expect(sample.legs.map((item) => item.quantity)).toEqual(['0.1', '0.1']);
    expect(sample).not.toHaveProperty('contract_size');
    expect(sample).not.toHaveProperty('chart_links');
    expect(sample).not.toHaveProperty('emotion_id');
    expect(sample.journal).toBe(
      'Pre-trade: Breakout setup on 4H. Waited for retest.\n\nPost-close: Took profit at resistance. Followed plan.',
    );
  });

  it.each([
    { catalog: EMOTIONS, emotion: 'emo-calm' },
    {
      catalog: [
        { id: 'x', name: 'calm' },
        { id: 'y', name: 'Fear' },
      ],
      emotion: undefined,
    },
  ])('is created with the emotion named exactly "Calm" when there is one ($emotion)', async ({ catalog, emotion }) => {
    const sent = stubService((request) => {
      if (request.path === '/emotions') return ok(catalog);
      if (request.path === '/trades' && request.method === 'POST') return { status: 201, body: trade() };
      return undefined;
    });
    await loadDemoTrade();
    const created = sent.find((request) => request.method === 'POST')?.body as Record<string, unknown>;
    expect(created.emotion_id).toBe(emotion);
    expect(created.futures).toEqual({ leverage: 10, margin_type: 'cross', funding_fees: '0' });
  });

  it('fails without creating anything when the emotion catalog fails', async () => {
    const sent = stubService(() => problem(500, 'Internal error'));
    await expect(loadDemoTrade()).rejects.toBeInstanceOf(ApiError);
    expect(sent.filter((request) => request.method === 'POST')).toEqual([]);
  });
});

describe('RecentTradesLoader', () => {
  it('keeps the list through a failed reload and drops a reply overtaken by a newer load', async () => {
    const pending: ((reply: { status: number; body?: unknown }) => void)[] = [];
    stubService(() => new Promise((resolve) => pending.push(resolve)));
    const { result, rerender } = renderHook(({ version }) => RecentTradesLoader(version, 5), {
      initialProps: { version: 0 },
    });
    expect(result.current).toEqual({ trades: [], loading: true });

    await act(async () => pending.shift()?.(ok({ data: [trade({ id: 'first' })] })));
    expect(result.current.trades.map((item) => item.id)).toEqual(['first']);
    expect(result.current.loading).toBe(false);

    rerender({ version: 1 });
    expect(result.current.loading).toBe(true);
    rerender({ version: 2 });
    await waitFor(() => expect(pending).toHaveLength(2));
    const [older, newer] = [pending.shift(), pending.shift()];
    await act(async () => newer?.(problem(500, 'Internal error')));
    await act(async () => older?.(ok({ data: [trade({ id: 'stale' })] })));
    expect(result.current).toEqual({ trades: [expect.objectContaining({ id: 'first' })], loading: false });
  });
});
