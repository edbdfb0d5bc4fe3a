import { ApiError } from '../../api/apiError';
import type { TradeCreateRequest } from '../../api/trades';
import { importRowToRequest, type NumberedImportRow } from './importRows';

/** Why an import stopped: the refused row and the service's message, or no message when it was out of reach. */
export type ImportFailure = { rowNumber: number; message?: string };

export type ImportRunResult = {
  /** Trades created by this run. */
  created: number;
  failure?: ImportFailure;
};

/**
 * The rows still to send. After a failure, the rows before the refused one
 * already exist in the journal; sending starts again at the refused row. The
 * point is a row number of the file, so it holds even if the trader remaps
 * columns and the set of valid rows changes.
 */
export function rowsToSend(rows: readonly NumberedImportRow[], resumeFromRow?: number): NumberedImportRow[] {
  return resumeFromRow === undefined ? [...rows] : rows.filter((entry) => entry.rowNumber >= resumeFromRow);
}

/**
 * Sends the rows one after another, each once the one before has been created,
 * and stops at the first refusal. `onProgress` hears how many are done.
 */
export async function sendImportRows(
  rows: readonly NumberedImportRow[],
  create: (request: TradeCreateRequest) => Promise<void>,
  onProgress: (done: number) => void = () => undefined,
): Promise<ImportRunResult> {
  let created = 0;
  for (const { rowNumber, row } of rows) {
    try {
      await create(importRowToRequest(row));
    } catch (error) {
      return { created, failure: { rowNumber, message: error instanceof ApiError ? error.message : undefined } };
    }
    created++;
    onProgress(created);
  }
  return { created };
}
