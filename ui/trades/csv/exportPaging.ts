import type { TradeListReply } from '../../api/trades';
import { TRADE_EXPORT_HEADER, tradeToCsvLine } from './exportCsv';

/** Reads one page of the trade list: `listTrades` of the trade calls. */
export type TradePageReader = (limit: number, cursor?: string) => Promise<TradeListReply>;

/** The largest page the service hands out; fewer round trips for a long journal. */
export const EXPORT_PAGE_SIZE = 100;

export type ExportedCsv = { text: string; count: number };

/**
 * Reads the whole trade list page after page and writes it as the export's CSV
 * text. Each page is turned into lines at once, so no page of trade records is
 * kept. `onProgress` hears the number of trades written after every page. A
 * failed page, a reply without paging, or a cursor the service hands out twice
 * (which would never end) fails the whole export.
 */
export async function exportAllTradesCsv(
  readPage: TradePageReader,
  onProgress: (written: number) => void = () => undefined,
): Promise<ExportedCsv> {
  const lines = [TRADE_EXPORT_HEADER];
  const seenCursors = new Set<string>();
  let cursor: string | undefined;
  for (;;) {
    const reply = await readPage(EXPORT_PAGE_SIZE, cursor);
    if (reply.pagination == null) throw new Error('The trade list reply has no pagination');
    for (const trade of reply.data ?? []) lines.push(tradeToCsvLine(trade));
    onProgress(lines.length - 1);
    const next = reply.pagination.next_cursor;
    if (!reply.pagination.has_more || next == null || next === '') break;
    if (seenCursors.has(next)) throw new Error('The trade list repeats a page');
    seenCursors.add(next);
    cursor = next;
  }
  return { text: lines.join('\n'), count: lines.length - 1 };
}
