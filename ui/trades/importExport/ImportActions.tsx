import { useTranslation } from 'react-i18next';
import { ProgressDisplay } from './ProgressDisplay';
import type { ImportProgress } from './useCsvImport';

type ImportActionsProps = {
  importing: boolean;
  canImport: boolean;
  /** The import button's text while no import runs. */
  importLabel: string;
  onCancel: () => void;
  onImport: () => void;
  /** How far a running import is, shown above the buttons under `progressLabel`. */
  progress?: ImportProgress;
  progressLabel: string;
};

/** A running import's progress, then Cancel and import, at the foot of a file's preview. */
export function ImportActions(props: ImportActionsProps) {
  const { importing, canImport, importLabel, onCancel, onImport, progress } = props;
  const { t } = useTranslation();
  return (
    <>
      {progress && <ProgressDisplay label={props.progressLabel} done={progress.done} total={progress.total} />}
      <div className="flex justify-end gap-2">
        <button type="button" className="btn-secondary disabled:opacity-50" disabled={importing} onClick={onCancel}>
          {t('import.cancelMapper')}
        </button>
        <button type="button" className="btn-primary" disabled={!canImport} onClick={onImport}>
          {importing ? t('common.loading') : importLabel}
        </button>
      </div>
    </>
  );
}
