import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { listCatalog, type CatalogItem } from '../../api/catalogs';
import { deleteTrade, RecentTradesLoader, type Trade } from '../../api/trades';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import { Card } from '../../shared/Card';
import { EmptyState } from '../../shared/EmptyState';
import { PageHeader } from '../../shared/PageHeader';
import { useInFlight } from '../../shared/useInFlight';
import { useLatestLoad } from '../../shared/useLatestLoad';
import { CloseTradeDialog } from '../CloseTradeDialog';
import { filterFromSearch, hasFilter, withFilter, withoutFilters, type TradeFilterKey } from './tradeFilter';
import { TradeFilterBar } from './TradeFilterBar';
import { TradeList } from './TradeList';

/** The strategies and tags the filter bar offers; none while they load or when they fail to. */
function useFilterCatalogs() {
  return useLatestLoad(
    () =>
      Promise.all([listCatalog('strategies'), listCatalog('tags')])
        .then(([strategies, tags]) => ({ strategies, tags }))
        .catch(() => ({ strategies: [], tags: [] })),
    [],
    { strategies: [] as CatalogItem[], tags: [] as CatalogItem[] },
  ).value;
}

/** The list's filter, kept in the page's address so that a reload or a bookmark keeps it. */
function useAddressFilter() {
  const [search, setSearch] = useSearchParams();
  const filter = useMemo(() => filterFromSearch(search), [search]);
  const change = (key: TradeFilterKey, value: string) =>
    setSearch((current) => withFilter(current, key, value), { replace: true });
  const clear = () => setSearch((current) => withoutFilters(current), { replace: true });
  return { filter, change, clear };
}

/** The trader's most recent trades, from which one is closed or moved to the trash. */
export function TradesPage() {
  const { t } = useTranslation();
  const { tradeVersion, bumpTrades, openNewTrade, isOnline } = usePageFrame();
  const { filter, change, clear } = useAddressFilter();
  const { trades, loading } = RecentTradesLoader(tradeVersion, undefined, null, filter);
  const catalogs = useFilterCatalogs();
  const filtered = hasFilter(filter);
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
      <Card className="mt-4 p-4">
        <TradeFilterBar
          filter={filter}
          strategies={catalogs.strategies}
          tags={catalogs.tags}
          onChange={change}
          onClear={clear}
        />
      </Card>
      <Card className="mt-4 p-2">
        <TradeList
          trades={trades}
          loading={loading}
          empty={
            filtered ? (
              <EmptyState title={t('tradeFilters.noMatchTitle')} description={t('tradeFilters.noMatchHint')} />
            ) : (
              <EmptyState
                title={t('trades.emptyTitle')}
                description={t('trades.emptyDescription')}
                action={newTradeButton(t('activation.firstTrade'))}
              />
            )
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
