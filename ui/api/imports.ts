import { apiRequest } from './client';
import type { components } from './schema.generated';

type Schemas = components['schemas'];

/** A trade of a batch import, known by where it came from. */
export type ImportedTradeRequest = Schemas['TradeImport']['trades'][number];

export type TradeImportReply = Schemas['TradeImportResult'];

/** One execution of an exchange as POST /trades/import-fills takes it, every value as the page reads it. */
export type FillRequest = Schemas['FillInput'] & {
  market_type: 'spot' | 'futures';
  side: 'buy' | 'sell';
  price: string;
  quantity: string;
  fee: string;
  fee_asset: string;
  executed_at: string;
};

/** Why the service left a fill out: a spot sell without, or beyond, an open position. */
export type UnmatchedReason = Schemas['FillImportResult']['unmatched'][number]['reason'];

export type FillImportReply = Schemas['FillImportResult'];

export const MAX_TRADES_PER_IMPORT = 1000;
export const MAX_FILLS_PER_IMPORT = 5000;
/** Dry runs store nothing and need nothing stored before them: a preview sends this many at once. */
export const DRY_RUN_LANES = 3;
/**
 * Trades of a batch import need nothing stored before them either: two batches at once
 * keep the service busy while the page sends the next, and stay in the order the file
 * gives closely enough that a stop is resumed from one row.
 */
export const TRADE_IMPORT_LANES = 2;
/** The service reads at most 1 MiB of a body; a batch stays below it with room to spare. */
export const MAX_IMPORT_BODY_BYTES = 900_000;

/**
 * How many items of a list go in one request: at most `max`, and no more than the
 * body can hold if every item were as long as the longest (in JSON, UTF-8).
 */
export function itemsPerRequest(items: readonly unknown[], max: number): number {
  const encoder = new TextEncoder();
  let longest = 1;
  for (const item of items) longest = Math.max(longest, encoder.encode(JSON.stringify(item)).length + 1);
  return Math.max(1, Math.min(max, Math.floor(MAX_IMPORT_BODY_BYTES / longest)));
}

/** Creates up to 1,000 trades at once, all or none; with `dryRun` only says what would happen. */
export function importTrades(trades: ImportedTradeRequest[], dryRun = false): Promise<TradeImportReply> {
  return apiRequest<TradeImportReply>('/trades/import', {
    method: 'POST',
    body: JSON.stringify({ trades, dry_run: dryRun }),
  });
}

/** Groups up to 5,000 fills into trades; with `dryRun` only says what would happen. */
export function importFills(fills: FillRequest[], dryRun = false): Promise<FillImportReply> {
  return apiRequest<FillImportReply>('/trades/import-fills', {
    method: 'POST',
    body: JSON.stringify({ fills, dry_run: dryRun }),
  });
}
