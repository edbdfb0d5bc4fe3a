import { ApiError } from '../../api/apiError';
import {
  itemsPerRequest,
  MAX_TRADES_PER_IMPORT,
  type ImportedTradeRequest,
  type TradeImportReply,
} from '../../api/imports';
import { normalDecimal, sourceIdsOf } from '../fills/sourceIds';
import { importRowToRequest, type NumberedImportRow } from './importRows';

/** A trade to import with its row in the file. */
export type RowRequest = { rowNumber: number; request: ImportedTradeRequest };

/** A row the service refused, with its reasons as the service wrote them ("legs[0].price must be …"). */
export type RefusedImportRow = { rowNumber: number; message: string };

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
  const byRow = new Map<number, string[]>();
  for (const { field, message } of error.fieldErrors) {
    const match = /^trades\[(\d+)\]\.?(.*)$/.exec(field);
    const entry = match ? batch[Number(match[1])] : undefined;
    if (!entry) continue;
    const reasons = byRow.get(entry.rowNumber) ?? [];
    reasons.push(`${match?.[2] ?? ''} ${message}`.trim());
    byRow.set(entry.rowNumber, reasons);
  }
  return [...byRow].map(([rowNumber, reasons]) => ({ rowNumber, message: reasons.join('; ') }));
}

export type TradeRunSummary = { created: number; duplicates: number; refused: RefusedImportRow[] };

export type SendTrades = (trades: ImportedTradeRequest[], dryRun: boolean) => Promise<TradeImportReply>;

/**
 * Sends the rows in batches, one after another. A batch with refused rows stores
 * nothing (the service takes a batch whole); its refused rows are noted and the rest
 * of the batch is sent again without them. Other failures reach the
 * caller; the batches before stay stored, and importing again skips them by their
 * source ids. `onProgress` hears the rows done so far.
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
  const summary: TradeRunSummary = { created: 0, duplicates: 0, refused: [] };
  for (let start = 0; start < requests.length; start += batchSize) {
    let batch = requests.slice(start, start + batchSize);
    for (let attempt = 0; batch.length > 0; attempt++) {
      try {
        const reply = await send(
          batch.map((entry) => entry.request),
          dryRun,
        );
        summary.created += reply.created;
        summary.duplicates += reply.duplicates.length;
        break;
      } catch (error) {
        const refused = error instanceof ApiError && error.status === 422 ? refusedRowsOf(batch, error) : [];
        if (refused.length === 0 || attempt > 0) throw error;
        summary.refused.push(...refused);
        const left = new Set(refused.map((row) => row.rowNumber));
        batch = batch.filter((entry) => !left.has(entry.rowNumber));
      }
    }
    onProgress(Math.min(start + batchSize, requests.length));
  }
  return summary;
}
