import { ApiError, type FieldError } from '../../api/apiError';
import {
  DRY_RUN_LANES,
  itemsPerRequest,
  MAX_TRADES_PER_IMPORT,
  TRADE_IMPORT_LANES,
  type ImportedTradeRequest,
  type TradeImportReply,
} from '../../api/imports';
import { inLanes } from '../../shared/inLanes';
import { normalDecimal, sourceIdsOf } from './sourceIds';
import { importRowToRequest, type NumberedImportRow } from './importRows';

/** A trade to import with its row in the file. */
export type RowRequest = { rowNumber: number; request: ImportedTradeRequest };

/** A row the service refused, with the fields it refused, named within the row's trade ("legs[0].price"). */
export type RefusedImportRow = { rowNumber: number; errors: FieldError[] };

/**
 * The requests of the rows, each with a `source_id` made from its content as the file
 * writes it: `asWritten` holds the same rows read without filling in a missing time,
 * so a row without one is known again on the next import of the file.
 */
export function rowRequests(rows: readonly NumberedImportRow[], asWritten: readonly NumberedImportRow[]): RowRequest[] {
  const written = new Map(asWritten.map((entry) => [entry.rowNumber, entry.row]));
  const ids = sourceIdsOf(
    rows,
    ({ rowNumber, row }) => {
      const source = written.get(rowNumber) ?? row;
      return [
        source.symbol,
        source.side,
        source.market_type,
        source.exchange,
        normalDecimal(source.price),
        normalDecimal(source.quantity),
        source.executed_at,
      ].join('|');
    },
    () => 'csv',
  );
  return rows.map(({ rowNumber, row }, index) => ({
    rowNumber,
    request: { ...importRowToRequest(row), source_id: ids[index] ?? '' },
  }));
}

/** The refused rows of a batch from the service's list of problems ("trades[3].legs[0].price"). */
export function refusedRowsOf(batch: readonly RowRequest[], error: ApiError): RefusedImportRow[] {
  const byRow = new Map<number, FieldError[]>();
  for (const { field, message } of error.fieldErrors) {
    const match = /^trades\[(\d+)\]\.?(.*)$/.exec(field);
    const entry = match ? batch[Number(match[1])] : undefined;
    if (!entry) continue;
    const errors = byRow.get(entry.rowNumber) ?? [];
    errors.push({ field: match?.[2] ?? '', message });
    byRow.set(entry.rowNumber, errors);
  }
  return [...byRow].map(([rowNumber, errors]) => ({ rowNumber, errors }));
}

export type TradeRunSummary = { created: number; duplicates: number; refused: RefusedImportRow[] };

export type SendTrades = (trades: ImportedTradeRequest[], dryRun: boolean) => Promise<TradeImportReply>;

/** What one batch did: sent whole, or again without its refused rows. */
async function sendBatch(batch: readonly RowRequest[], send: SendTrades, dryRun: boolean): Promise<TradeRunSummary> {
  let left = batch;
  const refused: RefusedImportRow[] = [];
  for (let attempt = 0; left.length > 0; attempt++) {
    try {
      const reply = await send(
        left.map((entry) => entry.request),
        dryRun,
      );
      return { created: reply.created, duplicates: reply.duplicates.length, refused };
    } catch (error) {
      const found = error instanceof ApiError && error.status === 422 ? refusedRowsOf(left, error) : [];
      if (found.length === 0 || attempt > 0) throw error;
      refused.push(...found);
      const out = new Set(found.map((row) => row.rowNumber));
      left = left.filter((entry) => !out.has(entry.rowNumber));
    }
  }
  return { created: 0, duplicates: 0, refused };
}

/**
 * An import that stopped at a failure: the requests from `resumeAt` on (an index) are
 * not all known to be stored, those before it are. Importing again from there stores
 * the rest; a batch stored after all is skipped by its source ids.
 */
export class ImportStopped extends Error {
  constructor(
    readonly resumeAt: number,
    readonly failure: unknown,
  ) {
    super(failure instanceof Error ? failure.message : 'import stopped');
  }
}

/**
 * Sends the rows in batches, a dry run three at once, an import two at once (a trade
 * needs no other stored before it). A batch with refused rows stores nothing (the
 * service takes a batch whole); its refused rows are noted and the rest of the batch
 * is sent again without them. Another failure of an import stops it with
 * ImportStopped, naming the first batch not known to be stored; of a dry run it reaches
 * the caller as it is. `onProgress` hears the rows done so far.
 */
export async function sendTradeBatches(
  requests: readonly RowRequest[],
  send: SendTrades,
  dryRun: boolean,
  onProgress: (done: number) => void = () => undefined,
  batchSize: number = itemsPerRequest(
    requests.map((entry) => entry.request),
    MAX_TRADES_PER_IMPORT,
  ),
): Promise<TradeRunSummary> {
  const batches: RowRequest[][] = [];
  for (let start = 0; start < requests.length; start += batchSize)
    batches.push(requests.slice(start, start + batchSize));
  const finished = batches.map(() => false);
  let done = 0;
  let results: TradeRunSummary[];
  try {
    results = await inLanes(batches, dryRun ? DRY_RUN_LANES : TRADE_IMPORT_LANES, async (batch, index) => {
      const result = await sendBatch(batch, send, dryRun);
      finished[index] = true;
      done += batch.length;
      onProgress(done);
      return result;
    });
  } catch (error) {
    if (dryRun) throw error;
    const firstOpen = finished.indexOf(false);
    throw new ImportStopped(firstOpen * batchSize, error);
  }
  return {
    created: results.reduce((sum, result) => sum + result.created, 0),
    duplicates: results.reduce((sum, result) => sum + result.duplicates, 0),
    refused: results.flatMap((result) => result.refused),
  };
}
