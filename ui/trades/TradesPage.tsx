import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { deleteTrade, RecentTradesLoader, type Trade } from '../api/trades';
import { usePageFrame } from '../frame/PageFrameContext';
import { showToast } from '../frame/toast';
import { Card } from '../shared/Card';
import { EmptyState } from '../shared/EmptyState';
import { PageHeader } from '../shared/PageHeader';
import { useInFlight } from '../shared/useInFlight';
import { CloseTradeDialog } from './CloseTradeDialog';
import { TradeList } from './TradeList';

/** The trader's most recent trades, from which one is closed or moved to the trash. */
export function TradesPage() {
  const { t } = useTranslation();
  const { tradeVersion, bumpTrades, openNewTrade, isOnline } = usePageFrame();
  const { trades, loading } = RecentTradesLoader(tradeVersion);
  const [closing, setClosing] = useState<Trade | null>(null);
  const deleting = useInFlight();

  const remove = (trade: Trade) =>
    deleting.run(trade.id, async () => {
      if (!window.confirm(t('trades.confirmDelete'))) return;
      try {
        await deleteTrade(trade.id);
        bumpTrades();
        showToast(t('trades.deleted'), 'success');
      } catch {
        showToast(t('trades.deleteFailed'), 'error');
      }
    });

  // Offline these would fail only once pressed, like every other form they wait for the connection.
  const newTradeButton = (label: string) => (
    <button type="button" className="btn-primary" disabled={!isOnline} onClick={openNewTrade}>
      {label}
    </button>
  );

  return (
    <>
      <PageHeader
        title={t('pages.trades')}
        description={t('trades.description')}
        action={newTradeButton(t('sidebar.newTrade'))}
      />
      <Card className="mt-4 p-2">
        <TradeList
          trades={trades}
          loading={loading}
          empty={
            <EmptyState
              title={t('trades.emptyTitle')}
              description={t('trades.emptyDescription')}
              action={newTradeButton(t('activation.firstTrade'))}
            />
          }
          actionsFor={(trade) => (
            <>
              {trade.status === 'open' && (
                <button
                  type="button"
                  className="text-xs font-medium text-accent hover:text-accent-hover disabled:opacity-50"
                  disabled={!isOnline}
                  onClick={() => setClosing(trade)}
                >
                  {t('trades.close')}
                </button>
              )}
              <button
                type="button"
                className="text-xs font-medium text-loss disabled:opacity-50"
                disabled={deleting.isRunning(trade.id) || !isOnline}
                onClick={() => void remove(trade)}
              >
                {t('trades.delete')}
              </button>
            </>
          )}
        />
      </Card>
      <CloseTradeDialog
        trade={closing}
        onDismiss={() => setClosing(null)}
        onSuccess={() => {
          bumpTrades();
          showToast(t('trades.closeSuccess'), 'success');
        }}
      />
    </>
  );
}
