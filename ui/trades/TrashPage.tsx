import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { listTrash, restoreTrade, type Trade } from '../api/trades';
import { usePageFrame } from '../frame/PageFrameContext';
import { showToast } from '../frame/toast';
import { Card } from '../shared/Card';
import { EmptyState } from '../shared/EmptyState';
import { PageHeader } from '../shared/PageHeader';
import { TradeRow } from './TradeRow';

const kTrashLimit = 50;

/** Deleted trades, restored one at a time. */
export function TrashPage() {
  const { t } = useTranslation();
  const { bumpTrades } = usePageFrame();
  const [trades, setTrades] = useState<Trade[]>([]);
  const [loading, setLoading] = useState(true);
  const latestLoad = useRef(0);

  // Only the newest load may change the list; a reply for a closed page changes nothing.
  const load = useCallback(async () => {
    const load = ++latestLoad.current;
    setLoading(true);
    try {
      const deleted = await listTrash(kTrashLimit);
      if (load === latestLoad.current) setTrades(deleted);
    } catch {
      // The list stays as it was.
    } finally {
      if (load === latestLoad.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
    return () => {
      latestLoad.current += 1;
    };
  }, [load]);

  const restore = async (trade: Trade) => {
    try {
      await restoreTrade(trade.id);
    } catch {
      showToast(t('trash.restoreFailed'), 'error');
      return;
    }
    bumpTrades();
    void load();
    showToast(t('trash.restored'), 'success');
  };

  return (
    <>
      <PageHeader title={t('pages.trash')} description={t('trash.description')} />
      <Card className="mt-4 p-2">
        {loading ? (
          <p className="p-3 text-sm text-text-secondary">{t('common.loading')}</p>
        ) : trades.length === 0 ? (
          <EmptyState title={t('trash.emptyTitle')} description={t('trash.emptyDescription')} />
        ) : (
          <ul className="divide-y divide-glass-border">
            {trades.map((trade) => (
              <TradeRow
                key={trade.id}
                trade={trade}
                actions={
                  <button type="button" className="text-xs font-medium text-accent hover:text-accent-hover" onClick={() => void restore(trade)}>
                    {t('trash.restore')}
                  </button>
                }
              />
            ))}
          </ul>
        )}
      </Card>
    </>
  );
}
