import { ImportActions } from './ImportActions';
import { useTranslation } from 'react-i18next';
import { Card } from '../../shared/Card';
import { IMPORT_FIELDS, type ColumnMapping, type ImportField } from '../csv/importMapping';
import { fieldErrorText } from '../../shared/serviceErrorText';
import type { RefusedImportRow } from '../csv/batchImport';
import type { ParsedImport } from '../csv/importRows';
import { ColumnChoice } from './ColumnChoice';
import { PreviewTable } from './PreviewTable';
import type { ImportProgress, StoppedImport } from './useCsvImport';
import { ErrorAlert } from '../../shared/ErrorAlert';

const PREVIEW_ROWS = 5;

type ColumnMapperProps = {
  headers: readonly string[];
  mapping: ColumnMapping;
  parsed: ParsedImport;
  refused: readonly RefusedImportRow[];
  importing: boolean;
  progress?: ImportProgress;
  stopped?: StoppedImport;
  canImport: boolean;
  onColumnChange: (field: ImportField, header: string | undefined) => void;
  onCancel: () => void;
  onImport: () => void;
};

function StoppedNote({ stopped }: { stopped: StoppedImport }) {
  const { t } = useTranslation();
  return (
    <div
      role="alert"
      className="flex flex-col gap-1 rounded-[var(--radius-control)] border border-loss/30 bg-loss/10 px-3 py-2 text-sm"
    >
      <p className="text-loss">
        {stopped.message === undefined
          ? t('import.rowUnreachable', { row: stopped.rowNumber })
          : t('import.rowRefused', { row: stopped.rowNumber, message: stopped.message })}
      </p>
      <p className="text-text-secondary">{t('import.resumeHint')}</p>
    </div>
  );
}

export function ColumnMapper(props: ColumnMapperProps) {
  const { headers, mapping, parsed, importing, progress, stopped, canImport } = props;
  const { t } = useTranslation();
  return (
    <Card className="flex flex-col gap-4 p-5">
      <div>
        <h2 className="text-base font-semibold text-text-primary">{t('import.mapperTitle')}</h2>
        <p className="mt-1 text-sm text-text-secondary">{t('import.mapperHint')}</p>
      </div>
      <div className="grid gap-3 sm:grid-cols-2">
        {IMPORT_FIELDS.map(({ field, required }) => (
          <ColumnChoice
            key={field}
            field={field}
            required={required}
            headers={headers}
            value={mapping[field]}
            disabled={importing}
            onChange={props.onColumnChange}
          />
        ))}
      </div>
      <div className="flex flex-col gap-1 text-sm">
        <p className="text-text-primary">{t('import.previewCount', { count: parsed.rows.length })}</p>
        {parsed.skipped > 0 && (
          <p className="text-text-secondary">{t('import.skippedRows', { count: parsed.skipped })}</p>
        )}
        {parsed.unclosedQuoteRow !== undefined && (
          <ErrorAlert>{t('import.unclosedQuote', { row: parsed.unclosedQuoteRow })}</ErrorAlert>
        )}
      </div>
      {parsed.rows.length > 0 && <PreviewTable rows={parsed.rows.slice(0, PREVIEW_ROWS)} />}
      {props.refused.length > 0 && (
        <ul className="flex flex-col gap-0.5 rounded-[var(--radius-control)] border border-loss/30 bg-loss/10 px-3 py-2 text-sm text-loss">
          {props.refused.map(({ rowNumber, errors }) => (
            <li key={rowNumber}>
              {t('import.rowRefused', {
                row: rowNumber,
                message: errors.map((error) => fieldErrorText(error, t)).join('; '),
              })}
            </li>
          ))}
        </ul>
      )}
      {stopped && !importing && <StoppedNote stopped={stopped} />}
      <ImportActions
        progress={progress}
        progressLabel={t('import.importProgress')}
        importing={importing}
        canImport={canImport}
        importLabel={t('import.confirmImport')}
        onCancel={props.onCancel}
        onImport={props.onImport}
      />
    </Card>
  );
}
