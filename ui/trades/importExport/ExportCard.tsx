import { useTranslation } from 'react-i18next';
import { Card } from '../../shared/Card';
import { ProgressDisplay } from './ProgressDisplay';
import type { ExportProgress } from './useCsvExport';

type ExportCardProps = {
  exporting: boolean;
  progress?: ExportProgress;
  isOnline: boolean;
  onExport: () => void;
};

export function ExportCard({ exporting, progress, isOnline, onExport }: ExportCardProps) {
  const { t } = useTranslation();
  return (
    <Card className="flex flex-col gap-3 p-5">
      <div>
        <h2 className="text-base font-semibold text-text-primary">{t('import.exportTitle')}</h2>
        <p className="mt-1 text-sm text-text-secondary">{t('import.exportHint')}</p>
      </div>
      {progress && <ProgressDisplay label={t('import.exportProgress')} done={progress.done} total={progress.total} />}
      <div>
        <button type="button" className="btn-primary" disabled={exporting || !isOnline} onClick={onExport}>
          {exporting ? t('common.loading') : t('import.exportButton')}
        </button>
      </div>
    </Card>
  );
}
