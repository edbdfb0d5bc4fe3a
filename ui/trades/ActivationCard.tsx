import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { loadDemoTrade } from '../api/trades';
import { usePageFrame } from '../frame/PageFrameContext';
import { showToast } from '../frame/toast';
import { Card } from '../shared/Card';

type ActivationCardProps = {
  onOpenWizard: () => void;
  /** Called after the demo trade was recorded. */
  onActivated: () => void;
};

/** The first-run card: log a first trade or load the demo trade. */
export function ActivationCard({ onOpenWizard, onActivated }: ActivationCardProps) {
  const { t } = useTranslation();
  const [loading, setLoading] = useState(false);
  const { isOnline } = usePageFrame();

  const loadDemo = async () => {
    setLoading(true);
    try {
      await loadDemoTrade();
      showToast(t('activation.demoLoaded'), 'success');
      onActivated();
    } catch {
      showToast(t('activation.demoFailed'), 'error');
    } finally {
      setLoading(false);
    }
  };

  return (
    <Card className="border border-accent/20 p-5">
      <h2 className="text-base font-semibold text-text-primary">{t('activation.title')}</h2>
      <p className="mt-1 text-sm text-text-secondary">{t('activation.description')}</p>
      <ol className="mt-3 list-decimal space-y-1 pl-5 text-sm text-text-primary">
        <li>{t('activation.step1')}</li>
        <li>{t('activation.step2')}</li>
        <li>{t('activation.step3')}</li>
      </ol>
      <div className="mt-4 flex flex-wrap gap-2">
        <button type="button" className="btn-primary" disabled={!isOnline} onClick={onOpenWizard}>
          {t('activation.firstTrade')}
        </button>
        <button type="button" className="btn-secondary" disabled={loading || !isOnline} onClick={() => void loadDemo()}>
          {loading ? t('common.loading') : t('activation.loadDemo')}
        </button>
      </div>
    </Card>
  );
}
