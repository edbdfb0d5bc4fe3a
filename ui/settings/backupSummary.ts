/** The newest backup version this interface reads (the service's own). */
export const KNOWN_BACKUP_VERSION = 1;

/** What a chosen backup file holds, shown before it is restored. */
export type BackupSummary = {
  kind: 'backup';
  trades: number;
  catalogEntries: number;
  /** When the backup was made, as the file says (ISO 8601). */
  exportedAt: string;
};

/** Why a chosen file cannot be restored. */
export type BackupFileProblem = { kind: 'notBackup' } | { kind: 'damaged' } | { kind: 'newer'; version: number };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function listLength(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

/**
 * Reads a chosen file's text as a backup: how many trades and catalog entries it
 * holds and when it was made, or why it is not one the service will take.
 */
export function summarizeBackup(text: string): BackupSummary | BackupFileProblem {
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    // A file that starts like a backup but does not parse was cut short or damaged.
    return text.trimStart().startsWith('{"format":"keldran-backup"') ? { kind: 'damaged' } : { kind: 'notBackup' };
  }
  if (!isRecord(document) || document.format !== 'keldran-backup') return { kind: 'notBackup' };
  const version = document.version;
  if (typeof version !== 'number' || !Number.isInteger(version) || version < 1) return { kind: 'damaged' };
  if (version > KNOWN_BACKUP_VERSION) return { kind: 'newer', version };
  if (!Array.isArray(document.trades)) return { kind: 'damaged' };
  const catalogs = isRecord(document.catalogs) ? document.catalogs : {};
  return {
    kind: 'backup',
    trades: document.trades.length,
    catalogEntries: listLength(catalogs.emotions) + listLength(catalogs.strategies) + listLength(catalogs.tags),
    exportedAt: typeof document.exported_at === 'string' ? document.exported_at : '',
  };
}

/** "keldran-backup-" and the UTC date of `now`, as the service names the file. */
export function backupFileName(now: Date): string {
  return `keldran-backup-${now.toISOString().slice(0, 10)}.json`;
}
