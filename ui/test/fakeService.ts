import { vi } from 'vitest';
import { API_BASE_URL } from '../api/config';
import type { Trade, TradeLeg } from '../api/trades';

/** One request as the fake journal service received it. */
export type SentRequest = {
  method: string;
  /** Path and query after the service's API root. */
  path: string;
  headers: Headers;
  body: unknown;
  rawBody: string | undefined;
};

/** A reply of the fake service. */
export type Answer = { status: number; body?: unknown };
/** An answer, or a request that never reaches the service. */
export type Reply = Answer | 'network-error';
export type Route = (request: SentRequest) => Reply | Promise<Reply> | undefined;

const NOT_FOUND: Reply = { status: 404, body: { title: 'Not Found', status: 404, detail: 'Not found' } };

/**
 * Replaces `fetch` with a journal service that answers through `route` (404
 * when it gives nothing) and records every request in the returned list.
 */
export function stubService(route: Route): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = String(input);
      const rawBody = typeof init.body === 'string' ? init.body : undefined;
      const request: SentRequest = {
        method: init.method ?? 'GET',
        path: url.startsWith(API_BASE_URL) ? url.slice(API_BASE_URL.length) : url,
        headers: new Headers(init.headers),
        body: rawBody === undefined ? undefined : (JSON.parse(rawBody) as unknown),
        rawBody,
      };
      sent.push(request);
      const reply = (await route(request)) ?? NOT_FOUND;
      if (reply === 'network-error') throw new TypeError('Failed to fetch');
      const text = reply.body === undefined ? null : JSON.stringify(reply.body);
      return new Response(reply.status === 204 ? null : text, {
        status: reply.status,
        headers: { 'Content-Type': 'application/json' },
      });
    }),
  );
  return sent;
}

type FixedRoute = Reply | ((request: SentRequest) => Reply | Promise<Reply>);

/**
 * The fake service answering from `routes`, keyed "METHOD /path" (the path
 * without its query); an unknown route is a 404.
 */
export function fakeService(routes: Record<string, FixedRoute>): SentRequest[] {
  return stubService((request) => {
    const route = routes[`${request.method} ${request.path.split('?')[0]}`];
    return typeof route === 'function' ? route(request) : route;
  });
}

export function ok(body: unknown): Answer {
  return { status: 200, body };
}

export function problem(status: number, detail: string, errors?: { field: string; message: string }[]): Answer {
  return { status, body: { title: 'Problem', status, detail, ...(errors ? { errors } : {}) } };
}

export function leg(overrides: Partial<TradeLeg> = {}): TradeLeg {
  return {
    id: 'leg-1',
    leg_type: 'entry',
    price: '100',
    quantity: '1',
    fees: '0',
    planned_sl: null,
    planned_tp: null,
    executed_at: '2026-06-28T10:00:00.000Z',
    ...overrides,
  };
}

export function trade(overrides: Partial<Trade> = {}): Trade {
  return {
    id: 'trade-1',
    symbol: 'BTC/USDT',
    side: 'long',
    market_type: 'futures',
    exchange: 'Binance',
    contract_size: '1',
    status: 'open',
    avg_entry_price: '100',
    pnl: null,
    opened_at: '2026-06-28T10:00:00.000Z',
    closed_at: null,
    title: null,
    journal: null,
    emotion_id: null,
    strategy_id: null,
    tag_ids: [],
    followed_plan: null,
    chart_links: [],
    futures: null,
    created_at: '2026-06-28T10:00:00.000Z',
    updated_at: '2026-06-28T10:00:00.000Z',
    r_multiple: null,
    ...overrides,
  };
}

export const EMOTIONS = [
  { id: 'emo-calm', name: 'Calm', color: '#0f7b6c', is_system: true },
  { id: 'emo-fear', name: 'Fear', color: '#e03e3e', is_system: true },
];
