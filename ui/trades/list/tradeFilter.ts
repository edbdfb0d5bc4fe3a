import type { TradeListFilter } from '../../api/trades';

export type TradeFilterKey = keyof TradeListFilter;

/** Every filter the address can carry, by the service's own query keys. */
export const TRADE_FILTER_KEYS: readonly TradeFilterKey[] = [
  'symbol',
  'status',
  'side',
  'market_type',
  'exchange',
  'strategy_id',
  'tag_id',
  'emotion_id',
  'from',
  'to',
  'q',
];

const CHOICES: Partial<Record<TradeFilterKey, readonly string[]>> = {
  status: ['open', 'closed'],
  side: ['long', 'short'],
  market_type: ['spot', 'futures'],
};

const DAY = /^\d{4}-\d{2}-\d{2}$/;

function accepted(key: TradeFilterKey, value: string): boolean {
  const choices = CHOICES[key];
  if (choices) return choices.includes(value);
  if (key === 'from' || key === 'to') return DAY.test(value);
  return value.trim() !== '';
}

/**
 * The filter an address holds. Values the service would refuse (a status or side
 * it does not know, a date in another form) are left out, so a mistyped bookmark
 * shows the whole list rather than an error.
 */
export function filterFromSearch(search: URLSearchParams): TradeListFilter {
  const filter: TradeListFilter = {};
  for (const key of TRADE_FILTER_KEYS) {
    const value = search.get(key);
    if (value !== null && accepted(key, value)) filter[key] = value;
  }
  return filter;
}

/** The address with one filter set, or removed when `value` is empty; other parameters stay. */
export function withFilter(search: URLSearchParams, key: TradeFilterKey, value: string): URLSearchParams {
  const next = new URLSearchParams(search);
  if (value === '') next.delete(key);
  else next.set(key, value);
  return next;
}

/** The address without any filter. */
export function withoutFilters(search: URLSearchParams): URLSearchParams {
  const next = new URLSearchParams(search);
  for (const key of TRADE_FILTER_KEYS) next.delete(key);
  return next;
}

export function hasFilter(filter: TradeListFilter): boolean {
  return Object.values(filter).some((value) => value !== undefined && value !== '');
}
