import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { listTrash, restoreTrade, type Trade } from '../../api/trades';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import { Card } from '../../shared/Card';
import { EmptyState } from '../../shared/EmptyState';
import { PageHeader } from '../../shared/PageHeader';
import { useInFlight } from '../../shared/useInFlight';
import { useLatestLoad } from '../../shared/useLatestLoad';
import { TradeList } from './TradeList';

const TRASH_LIMIT = 50;

/** Deleted trades, restored one at a time. */
export function TrashPage() {
  const { t } = useTranslation();
  const { bumpTrades, isOnline } = usePageFrame();
  // Restoring a trade counts up, which loads the list afresh.
  const [reloads, setReloads] = useState(0);
  const { value: trades, loading } = useLatestLoad<Trade[]>(() => listTrash(TRASH_LIMIT), [], [], [reloads]);
  const restoring = useInFlight();

  const restore = (trade: Trade) =>
    restoring.run(trade.id, async () => {
      try {
        await restoreTrade(trade.id);
      } catch {
        showToast(t('trash.restoreFailed'), 'error');
        return;
      }
      bumpTrades();
      setReloads((count) => count + 1);
      showToast(t('trash.restored'), 'success');
    });

  return (
    <>
      <PageHeader title={t('pages.trash')} description={t('trash.description')} />
      <Card className="mt-4 p-2">
        <TradeList
          trades={trades}
          loading={loading}
          empty={<EmptyState title={t('trash.emptyTitle')} description={t('trash.emptyDescription')} />}
          actionsFor={(trade) => (
            <button
              type="button"
              className="text-xs font-medium text-accent hover:text-accent-hover disabled:opacity-50"
              disabled={restoring.isRunning(trade.id) || !isOnline}
              onClick={() => void restore(trade)}
            >
              {t('trash.restore')}
            </button>
          )}
        />
      </Card>
    </>
  );
}
