import { useTranslation } from 'react-i18next';

type ImportActionsProps = {
  importing: boolean;
  canImport: boolean;
  /** The import button's text while no import runs. */
  importLabel: string;
  onCancel: () => void;
  onImport: () => void;
};

/** Cancel and import, at the foot of a file's preview. */
export function ImportActions({ importing, canImport, importLabel, onCancel, onImport }: ImportActionsProps) {
  const { t } = useTranslation();
  return (
    <div className="flex justify-end gap-2">
      <button type="button" className="btn-secondary disabled:opacity-50" disabled={importing} onClick={onCancel}>
        {t('import.cancelMapper')}
      </button>
      <button type="button" className="btn-primary" disabled={!canImport} onClick={onImport}>
        {importing ? t('common.loading') : importLabel}
      </button>
    </div>
  );
}
