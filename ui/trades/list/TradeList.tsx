import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Trade } from '../../api/trades';
import { TradeRow } from '../TradeRow';

type TradeListProps = {
  trades: readonly Trade[];
  loading: boolean;
  /** Shown in place of the list when there are no trades. */
  empty: ReactNode;
  /** The buttons at the end of one trade's row. */
  actionsFor: (trade: Trade) => ReactNode;
};

/** A plain list of trades, one row each, with the loading and empty states a page shows in its place. */
export function TradeList({ trades, loading, empty, actionsFor }: TradeListProps) {
  const { t } = useTranslation();
  if (loading) return <p className="p-3 text-sm text-text-secondary">{t('common.loading')}</p>;
  if (trades.length === 0) return empty;
  return (
    <ul className="divide-y divide-glass-border">
      {trades.map((trade) => (
        <TradeRow key={trade.id} trade={trade} actions={actionsFor(trade)} />
      ))}
    </ul>
  );
}
