import type { TradeListReply } from '../../api/trades';
import { TRADE_EXPORT_HEADER, tradeToCsvLine } from './exportCsv';

/** Reads one page of the trade list: `listTrades` of the trade calls. */
export type TradePageReader = (limit: number, cursor?: string) => Promise<TradeListReply>;

/** The largest page the service hands out; fewer round trips for a long journal. */
export const EXPORT_PAGE_SIZE = 100;

/**
 * Reads the whole trade list page after page and hands the export's CSV text to
 * `write` in pieces, one per page, so no page of trade records and no copy of
 * the growing file is kept here. Each page's cursor names the next, so pages
 * cannot be asked for side by side; the next one is asked for as soon as its
 * cursor is known, while the page in hand is written. `onProgress` hears the
 * number of trades written after every page. A failed page, a reply without
 * paging, or a cursor the service hands out twice (which would never end) fails
 * the whole export. Returns the number of trades written.
 */
export async function exportAllTradesCsv(
  readPage: TradePageReader,
  write: (piece: string) => void,
  onProgress: (written: number) => void = () => undefined,
): Promise<number> {
  const seenCursors = new Set<string>();
  let written = 0;
  let pending: Promise<TradeListReply> | undefined = readPage(EXPORT_PAGE_SIZE);
  write(TRADE_EXPORT_HEADER);
  while (pending !== undefined) {
    const reply: TradeListReply = await pending;
    pending = undefined;
    if (reply.pagination == null) throw new Error('The trade list reply has no pagination');
    const next = reply.pagination.next_cursor;
    if (reply.pagination.has_more && next != null && next !== '') {
      if (seenCursors.has(next)) throw new Error('The trade list repeats a page');
      seenCursors.add(next);
      pending = readPage(EXPORT_PAGE_SIZE, next);
    }
    const trades = reply.data ?? [];
    if (trades.length > 0) write(`\n${trades.map(tradeToCsvLine).join('\n')}`);
    written += trades.length;
    onProgress(written);
  }
  return written;
}
