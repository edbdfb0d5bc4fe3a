import { ApiError } from '../../api/apiError';
import type { TradeCreateRequest } from '../../api/trades';
import { importRowToRequest, type NumberedImportRow } from './importRows';

/** Why an import stopped: the refused row and the service's message, or no message when it was out of reach. */
export type ImportFailure = { rowNumber: number; message?: string };

export type ImportRunResult = {
  /** File row numbers of the trades this run created. */
  createdRows: number[];
  /** The first refused row in file order, when any was refused. */
  failure?: ImportFailure;
};

/**
 * How many creations are in flight at once. Each waits for its trade to be stored
 * before the reply, so the requests overlap that wait instead of queueing behind it;
 * more than the browser's six connections to one host only queue in the browser.
 */
export const IMPORT_WINDOW = 8;

/**
 * The rows still to send: every row whose trade was not created yet. Rows are
 * known by their number in the file, so this holds even if the trader remaps
 * columns and the set of valid rows changes.
 */
export function rowsToSend(
  rows: readonly NumberedImportRow[],
  createdRows: ReadonlySet<number> = new Set(),
): NumberedImportRow[] {
  return rows.filter((entry) => !createdRows.has(entry.rowNumber));
}

export type SendOptions = {
  /** Creations in flight at once; at least one. */
  window?: number;
  /** Hears how many trades this run has created so far. */
  onProgress?: (created: number) => void;
};

/**
 * Sends the rows in file order with up to `window` creations in flight. After
 * the first refusal no further row is started; those already in flight finish
 * and count, so their trades are never sent again. When several are refused,
 * the failure names the first in file order.
 */
export async function sendImportRows(
  rows: readonly NumberedImportRow[],
  create: (request: TradeCreateRequest) => Promise<unknown>,
  { window = IMPORT_WINDOW, onProgress = () => undefined }: SendOptions = {},
): Promise<ImportRunResult> {
  const createdRows: number[] = [];
  const failures: ImportFailure[] = [];
  let next = 0;

  const sendUntilStopped = async () => {
    while (failures.length === 0 && next < rows.length) {
      const { rowNumber, row } = rows[next++] as NumberedImportRow;
      try {
        await create(importRowToRequest(row));
      } catch (error) {
        failures.push({ rowNumber, message: error instanceof ApiError ? error.message : undefined });
        continue;
      }
      createdRows.push(rowNumber);
      onProgress(createdRows.length);
    }
  };

  const lanes = Math.min(Math.max(1, Math.floor(window)), rows.length);
  await Promise.all(Array.from({ length: lanes }, sendUntilStopped));
  const failure = failures.reduce<ImportFailure | undefined>(
    (first, refused) => (first === undefined || refused.rowNumber < first.rowNumber ? refused : first),
    undefined,
  );
  return failure === undefined ? { createdRows } : { createdRows, failure };
}

/** Where the import of one file stands after a refused run: every row created from it so far, and the refused row. */
export type ImportResume = ImportFailure & { createdRows: ReadonlySet<number> };

/**
 * The state after a run: `undefined` once every row is created (the file is
 * done), else the refused row with the rows created by this and earlier runs,
 * which the next press skips.
 */
export function resumeAfterRun(
  earlier: ReadonlySet<number> | undefined,
  result: ImportRunResult,
): ImportResume | undefined {
  if (result.failure === undefined) return undefined;
  return { ...result.failure, createdRows: new Set([...(earlier ?? []), ...result.createdRows]) };
}
