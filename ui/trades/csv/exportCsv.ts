import type { DecimalValue, Trade } from '../../api/trades';

/** The export's header, in column order. */
export const TRADE_EXPORT_COLUMNS = [
  'symbol',
  'side',
  'market_type',
  'exchange',
  'status',
  'pnl',
  'opened_at',
  'closed_at',
  'journal',
] as const;

const NEEDS_QUOTES = /[",\n\r]/;

/** A CSV cell for `text`: wrapped in double quotes, inner ones doubled, when it holds a comma, quote or line break. */
export function quoteCsvField(text: string): string {
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

function cell(value: DecimalValue | null | undefined): string {
  return value == null ? '' : quoteCsvField(String(value));
}

/** One trade as an export line, values as the service returned them. */
export function tradeToCsvLine(trade: Trade): string {
  return [
    trade.symbol,
    trade.side,
    trade.market_type,
    trade.exchange,
    trade.status,
    trade.pnl,
    trade.opened_at,
    trade.closed_at,
    trade.journal,
  ]
    .map(cell)
    .join(',');
}

export const TRADE_EXPORT_HEADER = TRADE_EXPORT_COLUMNS.join(',');

/** The export file's text: the header line, then one line per trade, joined by line feeds. */
export function tradesToCsv(trades: readonly Trade[]): string {
  return [TRADE_EXPORT_HEADER, ...trades.map(tradeToCsvLine)].join('\n');
}

/** "keldra-trades-" and the UTC date of `now`, e.g. keldra-trades-2026-06-28.csv. */
export function exportFileName(now: Date): string {
  return `keldra-trades-${now.toISOString().slice(0, 10)}.csv`;
}
