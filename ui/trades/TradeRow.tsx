import type { KeyboardEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Trade } from '../api/trades';
import { useShownDate } from '../frame/TimeZoneContext';
import { classNames } from '../shared/classNames';
import { formatSignedMoney } from '../shared/money';
import { formatR } from '../shared/rMultiple';
import { LabelChip } from './LabelChip';
import { directionOf } from './tradeSide';
import { statusName } from './tradeStatus';

type TradeRowProps = {
  trade: Trade;
  selected?: boolean;
  /** Makes the row a button that picks this trade. */
  onSelect?: () => void;
  /** Buttons at the row's right end; their presses never reach the row. */
  actions?: ReactNode;
  emotionName?: string;
  emotionColor?: string;
};

const TONE_CLASS = { profit: 'text-profit', loss: 'text-loss', neutral: 'text-text-secondary' } as const;

/** The line with which every trade list shows one trade. */
export function TradeRow({ trade, selected, onSelect, actions, emotionName, emotionColor }: TradeRowProps) {
  const { t } = useTranslation();
  const shownDate = useShownDate();
  const status = statusName(t, trade.status);
  const pnl = formatSignedMoney(trade.pnl);
  const r = formatR(trade.r_multiple);
  const selectable = onSelect !== undefined;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Enter' && event.target === event.currentTarget) onSelect?.();
  };

  // The row's own press area holds no other control, so its actions sit beside it.
  return (
    <li
      className={classNames(
        'notion-row flex items-center gap-2 p-2 text-sm',
        selected && 'notion-row-selected',
        selectable && 'cursor-pointer',
      )}
    >
      <div
        className="flex min-w-0 flex-1 flex-wrap items-center justify-between gap-x-3 gap-y-1"
        {...(selectable
          ? { role: 'button', tabIndex: 0, 'aria-pressed': selected ?? false, onClick: onSelect, onKeyDown }
          : {})}
      >
        <div className="flex min-w-[8rem] flex-1 items-center gap-2">
          <span
            title={status}
            className={classNames('status-dot', trade.status === 'open' ? 'status-dot-open' : 'status-dot-closed')}
          />
          <div className="min-w-0">
            <p className="flex items-center gap-2">
              <span className="truncate font-medium text-text-primary">{trade.symbol}</span>
              <span className="shrink-0 text-xs text-text-secondary">
                {t(`tradeFilters.${directionOf(trade.side)}`)}
              </span>
            </p>
            <p className="truncate text-xs text-text-secondary">
              {trade.exchange} · {status}
            </p>
          </div>
        </div>
        {/* With large figures the figures take a line of their own rather than squeeze the symbol. */}
        <div className="ml-auto flex items-center gap-2 whitespace-nowrap">
          {emotionName && <LabelChip label={emotionName} color={emotionColor} className="hidden sm:inline-flex" />}
          <time dateTime={trade.opened_at} className="hidden text-xs text-text-secondary sm:inline">
            {shownDate(trade.opened_at)}
          </time>
          {r && (
            <span
              className={classNames('font-data text-xs', TONE_CLASS[r.tone])}
              title={t('tradeFilters.rTitle')}
              aria-label={t('tradeFilters.rLabel', { value: r.text })}
            >
              {r.text}
            </span>
          )}
          <span className={classNames('font-data text-xs', TONE_CLASS[pnl.tone])}>{pnl.text}</span>
        </div>
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </li>
  );
}
