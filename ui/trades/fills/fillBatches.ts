import type { FillImportReply, FillRequest, UnmatchedReason } from '../../api/imports';
import type { NumberedFill } from './readFills';

/**
 * Cuts fills into batches of at most `max`, in execution order. The service groups
 * each batch into trades on its own, so the fills of one market go together whenever
 * they fit in one batch: a preview (which stores nothing) then sees every position
 * whole. A market larger than a batch is cut in execution order; on import its later
 * batches continue the trades the earlier ones left open.
 */
export function fillBatches(fills: readonly NumberedFill[], max: number): NumberedFill[][] {
  const byMarket = new Map<string, NumberedFill[]>();
  for (const entry of fills) {
    const { symbol, exchange, market_type } = entry.fill;
    const key = `${symbol}|${exchange}|${market_type}`;
    const market = byMarket.get(key);
    if (market) market.push(entry);
    else byMarket.set(key, [entry]);
  }
  const batches: NumberedFill[][] = [];
  let current: NumberedFill[] = [];
  for (const market of byMarket.values()) {
    const ordered = [...market].sort((a, b) => Date.parse(a.fill.executed_at) - Date.parse(b.fill.executed_at));
    if (current.length + ordered.length > max && current.length > 0) {
      batches.push(current);
      current = [];
    }
    for (let start = 0; start < ordered.length; start += max) {
      const part = ordered.slice(start, start + max);
      if (current.length + part.length > max) {
        batches.push(current);
        current = [];
      }
      current.push(...part);
    }
  }
  if (current.length > 0) batches.push(current);
  return batches;
}

/** What an import of fills did, or a preview would do, row numbers for the rows left out. */
export type FillImportSummary = {
  fillsNew: number;
  fillsDuplicate: number;
  tradesCreated: number;
  tradesContinued: number;
  unmatched: { rowNumber: number; reason: UnmatchedReason | string }[];
};

export const EMPTY_SUMMARY: FillImportSummary = {
  fillsNew: 0,
  fillsDuplicate: 0,
  tradesCreated: 0,
  tradesContinued: 0,
  unmatched: [],
};

/** The summary after one more batch's reply. */
export function addBatchReply(
  summary: FillImportSummary,
  batch: readonly NumberedFill[],
  reply: FillImportReply,
): FillImportSummary {
  return {
    fillsNew: summary.fillsNew + reply.fills_new,
    fillsDuplicate: summary.fillsDuplicate + reply.fills_duplicate,
    tradesCreated: summary.tradesCreated + reply.trades_created,
    tradesContinued: summary.tradesContinued + reply.trades_continued,
    unmatched: [
      ...summary.unmatched,
      ...reply.unmatched.map(({ index, reason }) => ({ rowNumber: batch[index]?.rowNumber ?? 0, reason })),
    ],
  };
}

export type SendFills = (fills: FillRequest[], dryRun: boolean) => Promise<FillImportReply>;

/**
 * Sends the batches one after another (each may continue what the one before
 * stored) and adds up their replies; `onProgress` hears the fills sent so far.
 * A failure of a batch reaches the caller; the batches before it stay stored.
 */
export async function sendFillBatches(
  batches: readonly NumberedFill[][],
  send: SendFills,
  dryRun: boolean,
  onProgress: (sent: number) => void = () => undefined,
): Promise<FillImportSummary> {
  let summary = EMPTY_SUMMARY;
  let sent = 0;
  for (const batch of batches) {
    const reply = await send(
      batch.map((entry) => entry.fill),
      dryRun,
    );
    summary = addBatchReply(summary, batch, reply);
    sent += batch.length;
    onProgress(sent);
  }
  return { ...summary, unmatched: [...summary.unmatched].sort((a, b) => a.rowNumber - b.rowNumber) };
}
