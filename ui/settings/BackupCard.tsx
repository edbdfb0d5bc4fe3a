import { useRef, useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { ApiError } from '../api/apiError';
import { downloadBackup, restoreBackup, type RestoreResult } from '../api/backup';
import { useConnection } from '../frame/ConnectionContext';
import { Card } from '../shared/Card';
import { downloadTextFile } from '../shared/downloadTextFile';
import { backupFileName, summarizeBackup, type BackupFileProblem, type BackupSummary } from './backupSummary';
import { ErrorAlert } from '../shared/ErrorAlert';

type Step =
  | { name: 'idle' }
  | { name: 'downloading' }
  | { name: 'reading' }
  | { name: 'chosen'; file: File; summary: BackupSummary }
  | { name: 'restoring'; summary: BackupSummary }
  | { name: 'restored'; result: RestoreResult }
  | { name: 'failed'; message: string };

function problemText(problem: BackupFileProblem, t: (key: string, values?: Record<string, unknown>) => string) {
  if (problem.kind === 'newer') return t('backup.newer', { version: problem.version });
  return t(problem.kind === 'damaged' ? 'backup.damaged' : 'backup.notBackup');
}

// The service's refusals, in the trader's language.
function restoreFailure(error: unknown, t: (key: string) => string): string {
  if (error instanceof ApiError) {
    if (error.status === 400) return t('backup.damaged');
    if (error.status === 413) return t('backup.tooLarge');
    if (error.status === 422) return t('backup.newerUnknown');
    if (error.status === 503) return t('backup.busy');
    if (error.status === 507) return t('backup.noRoom');
  }
  return t('backup.restoreFailed');
}

/** Saves the whole journal as one file, and brings such a file back after showing what it holds. */
export function BackupCard() {
  const { t, i18n } = useTranslation();
  const { isOnline } = useConnection();
  const [step, setStep] = useState<Step>({ name: 'idle' });
  const chooser = useRef<HTMLInputElement>(null);
  const busy = step.name === 'downloading' || step.name === 'reading' || step.name === 'restoring';

  const download = async () => {
    setStep({ name: 'downloading' });
    try {
      downloadTextFile(backupFileName(new Date()), await downloadBackup());
      setStep({ name: 'idle' });
    } catch {
      setStep({ name: 'failed', message: t('backup.downloadFailed') });
    }
  };

  const choose = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file === undefined) return;
    setStep({ name: 'reading' });
    const summary = summarizeBackup(await file.text());
    setStep(
      summary.kind === 'backup'
        ? { name: 'chosen', file, summary }
        : { name: 'failed', message: problemText(summary, t) },
    );
  };

  const restore = async (file: File, summary: BackupSummary) => {
    setStep({ name: 'restoring', summary });
    try {
      setStep({ name: 'restored', result: await restoreBackup(file) });
    } catch (error) {
      setStep({ name: 'failed', message: restoreFailure(error, t) });
    }
  };

  const madeAt = (summary: BackupSummary) =>
    summary.exportedAt === '' ? '—' : new Date(summary.exportedAt).toLocaleString(i18n.language);

  return (
    <Card className="flex flex-col gap-3 p-5">
      <div>
        <h2 className="text-base font-semibold text-text-primary">{t('backup.title')}</h2>
        <p className="mt-1 text-sm text-text-secondary">{t('backup.hint')}</p>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <button type="button" className="btn-primary" disabled={busy || !isOnline} onClick={() => void download()}>
          {step.name === 'downloading' ? t('backup.downloading') : t('backup.download')}
        </button>
        <button
          type="button"
          className="btn-secondary"
          disabled={busy || !isOnline}
          onClick={() => chooser.current?.click()}
        >
          {t('backup.choose')}
        </button>
        <input
          ref={chooser}
          type="file"
          accept=".json,application/json"
          aria-label={t('backup.chooseLabel')}
          className="hidden"
          onChange={(event) => void choose(event)}
        />
      </div>
      {busy && (
        <div role="progressbar" aria-label={t(`backup.${step.name}`)} className="skeleton h-1.5 w-full rounded-full" />
      )}
      {(step.name === 'chosen' || step.name === 'restoring') && (
        <div className="flex flex-col items-start gap-2 text-sm">
          <p className="text-text-primary">
            {t('backup.summary', {
              date: madeAt(step.summary),
              count: step.summary.trades,
              total: step.summary.catalogEntries,
            })}
          </p>
          {step.name === 'chosen' && (
            <div className="flex gap-2">
              <button
                type="button"
                className="btn-primary"
                disabled={!isOnline}
                onClick={() => void restore(step.file, step.summary)}
              >
                {t('backup.restore')}
              </button>
              <button type="button" className="btn-secondary" onClick={() => setStep({ name: 'idle' })}>
                {t('backup.cancel')}
              </button>
            </div>
          )}
        </div>
      )}
      {step.name === 'restored' && (
        <p role="status" className="text-sm text-profit">
          {t('backup.restored', {
            count: step.result.trades_added,
            total: step.result.trades_skipped,
            current: step.result.catalog_added,
          })}
        </p>
      )}
      {step.name === 'failed' && <ErrorAlert>{step.message}</ErrorAlert>}
    </Card>
  );
}
