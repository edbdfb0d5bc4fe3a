import { ImportActions } from './ImportActions';
import { useTranslation } from 'react-i18next';
import type { FillImportSummary, SplitMarket } from '../fills/fillBatches';
import type { ReadFills } from '../fills/readFills';
import type { ImportProgress } from './useCsvImport';
import { ErrorAlert } from '../../shared/ErrorAlert';

type FillPreviewProps = {
  read: ReadFills;
  preview?: FillImportSummary;
  previewFailure?: string;
  splitMarkets: readonly SplitMarket[];
  importing: boolean;
  progress?: ImportProgress;
  canImport: boolean;
  onCancel: () => void;
  onImport: () => void;
};

const KNOWN_REASONS = new Set(['no_open_position', 'beyond_open_position']);

// A long list of left-out rows is cut; the count says how many there are.
const LISTED_ROWS = 20;

function RowNotes({ read, preview }: { read: ReadFills; preview?: FillImportSummary }) {
  const { t } = useTranslation();
  const refused = read.refused.map(({ rowNumber, problem }) =>
    t('import.rowRefused', { row: rowNumber, message: t(`exchangeImport.problems.${problem}`) }),
  );
  const unmatched = (preview?.unmatched ?? []).map(({ rowNumber, reason }) =>
    KNOWN_REASONS.has(reason)
      ? t(`exchangeImport.unmatched.${reason}`, { row: rowNumber })
      : t('exchangeImport.unmatched.other', { row: rowNumber, reason }),
  );
  const notes = [...refused, ...unmatched];
  if (notes.length === 0) return null;
  return (
    <ul className="flex flex-col gap-0.5 rounded-[var(--radius-control)] border border-loss/30 bg-loss/10 px-3 py-2 text-sm text-loss">
      {notes.slice(0, LISTED_ROWS).map((note) => (
        <li key={note}>{note}</li>
      ))}
      {notes.length > LISTED_ROWS && (
        <li className="text-text-secondary">{t('exchangeImport.moreRows', { count: notes.length - LISTED_ROWS })}</li>
      )}
    </ul>
  );
}

/** What importing an exchange file would do, and the button that does it. */
export function FillPreview(props: FillPreviewProps) {
  const { read, preview, previewFailure, importing, progress, canImport } = props;
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-3">
      {!read.headerFound ? (
        <ErrorAlert>{t('exchangeImport.noHeader')}</ErrorAlert>
      ) : (
        <div className="flex flex-col gap-1 text-sm" aria-live="polite">
          {preview ? (
            <>
              <p className="text-text-primary">
                {t('exchangeImport.fillsCount', { new: preview.fillsNew, duplicates: preview.fillsDuplicate })}
              </p>
              <p className="text-text-primary">
                {t('exchangeImport.tradesCount', {
                  created: preview.tradesCreated,
                  continued: preview.tradesContinued,
                })}
              </p>
              {props.splitMarkets.map(({ symbol, fills }) => (
                <p key={symbol} className="text-text-secondary">
                  {t('exchangeImport.splitMarket', { symbol, count: fills })}
                </p>
              ))}
            </>
          ) : previewFailure ? (
            <ErrorAlert>{t('exchangeImport.previewFailed', { message: previewFailure })}</ErrorAlert>
          ) : (
            read.fills.length > 0 && <p className="text-text-secondary">{t('exchangeImport.previewing')}</p>
          )}
        </div>
      )}
      <RowNotes read={read} preview={preview} />
      <ImportActions
        progress={progress}
        progressLabel={t('exchangeImport.progress')}
        importing={importing}
        canImport={canImport}
        importLabel={t('exchangeImport.importButton')}
        onCancel={props.onCancel}
        onImport={props.onImport}
      />
    </div>
  );
}
