import { apiRequest, apiRequestReply } from './client';
import type { components } from './schema.generated';
import type { Trade } from './trades';

/** What a restore brought in. */
export type RestoreResult = components['schemas']['RestoreResult'];

/** The media type of a backup file. */
export const BACKUP_FILE_TYPE = 'application/json';

/**
 * True when `tail` (the last bytes of a backup reply) is the document's proper end:
 * the service leaves it off when it has to stop mid-way.
 */
export function endsLikeBackup(tail: string): boolean {
  return tail.trimEnd().endsWith(']}');
}

/** The account's whole journal as a backup file; a reply cut short fails. */
export async function downloadBackup(): Promise<Blob> {
  const reply = await apiRequestReply('/backup');
  const file = await reply.blob();
  if (!endsLikeBackup(await file.slice(Math.max(0, file.size - 16)).text())) {
    throw new Error('The backup reply was cut short');
  }
  return new Blob([file], { type: BACKUP_FILE_TYPE });
}

/** Brings a backup file into the account. */
export function restoreBackup(file: Blob): Promise<RestoreResult> {
  return apiRequest<RestoreResult>('/backup/restore', {
    method: 'POST',
    body: file,
    headers: { 'Content-Type': BACKUP_FILE_TYPE },
  });
}

/** Every trade not in the trash, newest first, as list items, in one call. */
export async function exportTrades(): Promise<Trade[]> {
  const trades = await apiRequest<unknown>('/trades/export');
  if (!Array.isArray(trades)) throw new Error('The export reply is not a list');
  return trades as Trade[];
}
