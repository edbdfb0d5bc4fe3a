import type { Trade } from '../api/trades';

export type TradeGroup = { label: string; trades: Trade[] };

/** The label of trades without a readable stamp; fixed English text. */
export const UNKNOWN_DAY = 'Unknown';

const DAY_PARAM = /^\d{4}-\d{2}-\d{2}$/;

/** The journal's day filter from the address: only a YYYY-MM-DD text counts; anything else is no filter. */
export function parseDateParam(value: string | null | undefined): string | null {
  return value != null && DAY_PARAM.test(value) ? value : null;
}

/** When a trade counts in the journal: its closing time, else its opening time. */
export function tradeStamp(trade: Pick<Trade, 'closed_at' | 'opened_at'>): string | null {
  return trade.closed_at ?? trade.opened_at ?? null;
}

/**
 * Trades by the day of their stamp in the account's `timeZone`, in the order the labels are first
 * met (the list's own order, most recent first); a day's trades keep their order.
 */
export function groupTradesByDay(trades: readonly Trade[], language: string, timeZone: string): TradeGroup[] {
  const format = new Intl.DateTimeFormat(language, { year: 'numeric', month: 'short', day: 'numeric', timeZone });
  const groups = new Map<string, Trade[]>();
  for (const trade of trades) {
    const stamp = tradeStamp(trade);
    const instant = stamp ? Date.parse(stamp) : Number.NaN;
    const label = Number.isNaN(instant) ? UNKNOWN_DAY : format.format(instant);
    const group = groups.get(label);
    if (group) group.push(trade);
    else groups.set(label, [trade]);
  }
  return Array.from(groups, ([label, members]) => ({ label, trades: members }));
}

/** The filter's day as a heading, e.g. Monday, September 2, 2024; taken at local noon so no zone moves it. */
export function filterDayLabel(day: string, language = 'en'): string {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  const noon = new Date(year, month - 1, date, 12);
  if (Number.isNaN(noon.getTime())) return day;
  return new Intl.DateTimeFormat(language, { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' }).format(
    noon,
  );
}
