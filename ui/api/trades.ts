import type { components, operations } from './schema.generated';
import { useLatestLoad } from '../shared/useLatestLoad';
import { listCatalog } from './catalogs';
import { apiRequest } from './client';

type Schemas = components['schemas'];

/** A decimal as the service writes it: plain decimal text. */
export type DecimalValue = Schemas['Decimal'];

export type LegType = Schemas['LegType'];
export type MarketType = Schemas['MarketType'];
export type MarginType = Schemas['MarginType'];

/** One execution of a trade as the service returns it. */
export type TradeLeg = Schemas['TradeLeg'];

/**
 * A trade as the service returns it. List items carry no `legs`; `getTrade` adds them, and
 * the trash adds `deleted_at`. Status, P&L, average entry and the open and close times are
 * the service's, derived from the legs.
 */
export type Trade = Schemas['TradeListItem'] & { legs?: TradeLeg[]; deleted_at?: string };

export type TradeListReply = Schemas['TradePage'];

/** The list filters of GET /trades, by the service's query keys; a key left out narrows nothing. */
export type TradeListFilter = Partial<
  Record<
    Exclude<keyof NonNullable<operations['listTrades']['parameters']['query']>, 'limit' | 'cursor' | 'date'>,
    string
  >
>;
export type LegCreateRequest = Schemas['LegCreate'];
export type FuturesSettings = Schemas['FuturesInput'];
/** Body of POST /trades; absent keys are left out of the JSON. */
export type TradeCreateRequest = Schemas['TradeCreate'];
/** Body of POST /trades/{id}/close: the exit leg and the post-close reflection. */
export type TradeCloseRequest = Schemas['TradeClose'];
/** A corrected leg; an empty planned level removes it. */
export type LegPatch = Schemas['LegPatch'];
/** Body of PATCH /trades/{id}; only the keys given change. */
export type TradePatchRequest = Schemas['TradePatch'];

export const TRADE_PAGE_SIZE = 50;
export const ALL_TRADES_MAX = 200;

function tradePath(id: string, suffix = ''): string {
  return `/trades/${encodeURIComponent(id)}${suffix}`;
}

function jsonBody(method: string, body: unknown): RequestInit {
  return { method, body: JSON.stringify(body) };
}

/**
 * One page of trades, most recent first. With `day` (YYYY-MM-DD) only the trades
 * whose closing time, else opening time, falls on that day of the account's time zone.
 */
export function listTrades(
  limit: number = TRADE_PAGE_SIZE,
  cursor?: string,
  day?: string,
  filter: TradeListFilter = {},
): Promise<TradeListReply> {
  const query = new URLSearchParams({ limit: String(limit) });
  if (cursor !== undefined) query.set('cursor', cursor);
  if (day !== undefined) query.set('date', day);
  for (const [key, value] of Object.entries(filter)) if (value) query.set(key, value);
  return apiRequest<TradeListReply>(`/trades?${query.toString()}`);
}

/**
 * Up to `max` trades, read page after page. Every page must say whether more
 * follow: a reply without `pagination` fails the whole call, as does any failed page.
 */
export async function listAllTrades(max: number = ALL_TRADES_MAX): Promise<Trade[]> {
  const result: Trade[] = [];
  let cursor: string | undefined;
  while (result.length < max) {
    const reply = await listTrades(Math.min(TRADE_PAGE_SIZE, max - result.length), cursor);
    if (reply.pagination == null) throw new Error('The trade list reply has no pagination');
    result.push(...(reply.data ?? []));
    const next = reply.pagination.next_cursor;
    if (!reply.pagination.has_more || next == null || next === '') break;
    cursor = next;
  }
  // A service that ignores the limit must not push the result past `max`.
  return result.slice(0, max);
}

export function getTrade(id: string): Promise<Trade> {
  return apiRequest<Trade>(tradePath(id));
}

export async function createTrade(request: TradeCreateRequest): Promise<void> {
  await apiRequest('/trades', jsonBody('POST', request));
}

export async function updateTrade(id: string, patch: TradePatchRequest): Promise<void> {
  await apiRequest(tradePath(id), jsonBody('PATCH', patch));
}

export async function deleteTrade(id: string): Promise<void> {
  await apiRequest(tradePath(id), { method: 'DELETE' });
}

export async function closeTrade(id: string, request: TradeCloseRequest): Promise<void> {
  await apiRequest(tradePath(id, '/close'), jsonBody('POST', request));
}

export async function listTrash(limit: number = TRADE_PAGE_SIZE): Promise<Trade[]> {
  const query = new URLSearchParams({ limit: String(limit) });
  const reply = await apiRequest<TradeListReply>(`/trades/trash?${query.toString()}`);
  return reply.data ?? [];
}

export async function restoreTrade(id: string): Promise<void> {
  await apiRequest(tradePath(id, '/restore'), { method: 'POST' });
}

const DAY_MS = 86_400_000;

/** The demo trade: a closed BTC/USDT futures long, entered two days and closed one day before `now`. */
export function buildSampleTrade(now: Date | number, emotionId?: string): TradeCreateRequest {
  const nowMs = typeof now === 'number' ? now : now.getTime();
  const request: TradeCreateRequest = {
    title: 'BTC/USDT · long (demo)',
    journal:
      'Pre-trade: Breakout setup on 4H. Waited for retest.\n\nPost-close: Took profit at resistance. Followed plan.',
    market_type: 'futures',
    side: 'long',
    symbol: 'BTC/USDT',
    exchange: 'Binance',
    followed_plan: true,
    legs: [
      {
        leg_type: 'entry',
        price: '65000',
        quantity: '0.1',
        fees: '5',
        planned_sl: '64000',
        planned_tp: '67000',
        executed_at: new Date(nowMs - 2 * DAY_MS).toISOString(),
      },
      {
        leg_type: 'exit',
        price: '66500',
        quantity: '0.1',
        fees: '5',
        executed_at: new Date(nowMs - DAY_MS).toISOString(),
      },
    ],
    futures: { leverage: 10, margin_type: 'cross', funding_fees: '0' },
  };
  if (emotionId !== undefined) request.emotion_id = emotionId;
  return request;
}

/** Records the demo trade, tagged "Calm" when the emotion catalog has it. */
export async function loadDemoTrade(): Promise<void> {
  const emotions = await listCatalog('emotions');
  const calm = emotions.find((emotion) => emotion.name === 'Calm');
  await createTrade(buildSampleTrade(Date.now(), calm?.id));
}

/** The first page of trades as one screen shows it. */
export type RecentTrades = {
  trades: Trade[];
  loading: boolean;
};

/**
 * The recent trades loader: loads the first `limit` trades (with a `day`, only
 * that day's trades in the account's time zone; with a `filter`, only those it
 * selects) when the screen opens and again whenever `version` (the frame's
 * `tradeVersion`), `limit`, `day` or the filter changes.
 * The list stays on screen during a reload; a failed load keeps it and says
 * nothing; a reply for a closed screen or an older load is dropped.
 */
/** A filter written as its query text, so that an equal filter is an equal dependency. */
function filterFromKey(key: string): TradeListFilter {
  return Object.fromEntries(new URLSearchParams(key)) as TradeListFilter;
}

// Called like a hook: only at the top of a component, never conditionally.
export function RecentTradesLoader(
  version: number,
  limit: number = TRADE_PAGE_SIZE,
  day?: string | null,
  filter: TradeListFilter = {},
): RecentTrades {
  const filterKey = new URLSearchParams(filter).toString();
  const { value, loading } = useLatestLoad(
    () => listTrades(limit, undefined, day ?? undefined, filterFromKey(filterKey)).then((reply) => reply.data ?? []),
    [limit, day, filterKey],
    [],
    [version],
  );
  return { trades: value, loading };
}
