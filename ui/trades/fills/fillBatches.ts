import { DRY_RUN_LANES, type FillImportReply, type FillRequest, type UnmatchedReason } from '../../api/imports';
import { inLanes } from '../../shared/inLanes';
import type { NumberedFill } from './readFills';

/**
 * Cuts fills into batches of at most `max`, in execution order. The service groups
 * each batch into trades on its own, so the fills of one market go together whenever
 * they fit in one batch: a preview (which stores nothing) then sees every position
 * whole. A market larger than a batch is cut in execution order; on import its later
 * batches continue the trades the earlier ones left open.
 */
const marketKey = ({ fill }: NumberedFill) => `${fill.symbol}|${fill.exchange}|${fill.market_type}`;

// Each time is read once, not at every comparison: a large market has many.
function inExecutionOrder(market: readonly NumberedFill[]): NumberedFill[] {
  return market
    .map((entry) => ({ entry, at: Date.parse(entry.fill.executed_at) }))
    .sort((a, b) => a.at - b.at)
    .map(({ entry }) => entry);
}

export function fillBatches(fills: readonly NumberedFill[], max: number): NumberedFill[][] {
  const byMarket = new Map<string, NumberedFill[]>();
  for (const entry of fills) {
    const key = marketKey(entry);
    const market = byMarket.get(key);
    if (market) market.push(entry);
    else byMarket.set(key, [entry]);
  }
  const batches: NumberedFill[][] = [];
  let current: NumberedFill[] = [];
  for (const market of byMarket.values()) {
    const ordered = inExecutionOrder(market);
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

/** A market whose fills a preview reads in more than one batch, and how many fills it has. */
export type SplitMarket = { symbol: string; fills: number };

/**
 * The markets whose fills fall in more than one batch. A preview stores nothing, so it
 * groups each later batch of such a market without the position the earlier ones leave
 * open: its trade counts and left-out rows for that market are what the batches would
 * do each on its own, and an import may differ.
 */
export function splitMarkets(batches: readonly NumberedFill[][]): SplitMarket[] {
  const seen = new Map<string, { symbol: string; fills: number; batches: number }>();
  for (const batch of batches) {
    const inBatch = new Set<string>();
    for (const entry of batch) {
      const key = marketKey(entry);
      const market = seen.get(key) ?? { symbol: entry.fill.symbol, fills: 0, batches: 0 };
      market.fills++;
      if (!inBatch.has(key)) {
        inBatch.add(key);
        market.batches++;
      }
      seen.set(key, market);
    }
  }
  return [...seen.values()].filter((market) => market.batches > 1).map(({ symbol, fills }) => ({ symbol, fills }));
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
 * Sends the batches and adds up their replies in batch order; `onProgress` hears the
 * fills answered so far. An import sends one after another (each may continue what the
 * one before stored); a dry run sends several at once. A failure of a batch reaches the
 * caller; on import the batches before it stay stored.
 */
export async function sendFillBatches(
  batches: readonly NumberedFill[][],
  send: SendFills,
  dryRun: boolean,
  onProgress: (sent: number) => void = () => undefined,
): Promise<FillImportSummary> {
  let sent = 0;
  const replies = await inLanes(batches, dryRun ? DRY_RUN_LANES : 1, async (batch) => {
    const reply = await send(
      batch.map((entry) => entry.fill),
      dryRun,
    );
    sent += batch.length;
    onProgress(sent);
    return reply;
  });
  const summary = batches.reduce(
    (total, batch, index) => addBatchReply(total, batch, replies[index] as FillImportReply),
    EMPTY_SUMMARY,
  );
  return { ...summary, unmatched: [...summary.unmatched].sort((a, b) => a.rowNumber - b.rowNumber) };
}
