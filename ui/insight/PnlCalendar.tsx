import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { getDailyPnl, type PnlBreakdownRow } from '../api/analytics';
import { useLanguage } from '../i18n/useLanguage';
import { classNames } from '../shared/classNames';
import { DEFAULT_CURRENCY } from '../shared/currency';
import { formatMoney } from '../shared/money';
import { useLatestLoad } from '../shared/useLatestLoad';
import { dayView, type CalendarVariant, type DayView } from './calendarCells';
import {
  buildMonthGrid,
  currentMonth,
  dailyPnlMap,
  monthRange,
  monthTitle,
  shiftMonth,
  sumPnl,
  weekdayLabels,
  type MonthRef,
} from './monthMath';
import { toneClass } from './toneClass';
import { useTimeZone } from '../frame/TimeZoneContext';
import { zonedToday } from '../shared/zonedTime';

type PnlCalendarProps = {
  variant: CalendarVariant;
  tradeVersion: number;
  currency?: string;
};

const CELL_BOX: Record<CalendarVariant, string> = {
  compact: 'min-h-[52px] rounded-[6px] p-1 text-[10px]',
  full: 'min-h-[72px] rounded-[8px] p-2 text-xs',
};

const TINT: Record<DayView['tint'], string> = {
  profit: 'bg-profit/10',
  loss: 'bg-loss/10',
  active: 'bg-surface-hover',
  none: '',
};

/** The month's daily rows; a failed load gives an empty month rather than the last month's figures. */
export function loadMonthRows(month: MonthRef): Promise<PnlBreakdownRow[]> {
  const { from, to } = monthRange(month.year, month.month);
  return getDailyPnl(from, to)
    .then((reply) => reply.data ?? [])
    .catch(() => []);
}

function useMonthRows(month: MonthRef, tradeVersion: number) {
  const { value, loading } = useLatestLoad<PnlBreakdownRow[]>(() => loadMonthRows(month), [month], [], [tradeVersion]);
  return { rows: value, loading };
}

/** One month of daily P&L that loads its own figures; the full calendar walks between months. */
export function PnlCalendar({ variant, tradeVersion, currency = DEFAULT_CURRENCY }: PnlCalendarProps) {
  const { zone } = useTimeZone();
  const [month, setMonth] = useState<MonthRef>(() => currentMonth(zonedToday(zone)));
  const { rows, loading } = useMonthRows(month, tradeVersion);
  const shift = (delta: number) => setMonth((shown) => shiftMonth(shown.year, shown.month, delta));
  return (
    <MonthCalendar
      variant={variant}
      month={month}
      rows={rows}
      loading={loading}
      currency={currency}
      onShift={variant === 'full' ? shift : undefined}
    />
  );
}

type MonthCalendarProps = {
  variant: CalendarVariant;
  month: MonthRef;
  rows: PnlBreakdownRow[];
  loading: boolean;
  currency: string;
  /** Given, the calendar offers the previous and next month. */
  onShift?: (delta: number) => void;
};

/**
 * One month of daily P&L as given, Monday first; days with closed trades open the journal on
 * that day. A screen that loads the month alongside its other figures draws it with this.
 */
export function MonthCalendar({ variant, month, rows, loading, currency, onShift }: MonthCalendarProps) {
  const { t } = useTranslation();
  const { language } = useLanguage();
  const navigate = useNavigate();

  const days = useMemo(() => dailyPnlMap(rows), [rows]);
  const weeks = useMemo(() => buildMonthGrid(month.year, month.month), [month]);
  const total = useMemo(() => formatMoney(sumPnl(rows), currency, { signed: true }), [rows, currency]);
  const title = useMemo(() => monthTitle(month.year, month.month, language), [month, language]);
  const weekdays = useMemo(() => weekdayLabels(language), [language]);

  return (
    <div>
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-2">
          {onShift && (
            <button type="button" className="chip" aria-label={t('calendar.prevMonth')} onClick={() => onShift(-1)}>
              ‹
            </button>
          )}
          <h3 className="text-sm font-medium capitalize">{title}</h3>
          {onShift && (
            <button type="button" className="chip" aria-label={t('calendar.nextMonth')} onClick={() => onShift(1)}>
              ›
            </button>
          )}
        </div>
        <p className={classNames('font-data text-sm', toneClass(total.tone, 'text-text-secondary'))}>
          {t('calendar.monthTotal')}: {loading ? '…' : total.text}
        </p>
      </div>
      <div className="mb-1 grid grid-cols-7 gap-1">
        {weekdays.map((label) => (
          <span key={label} className="text-center text-[10px] font-medium text-text-secondary">
            {label}
          </span>
        ))}
      </div>
      <div className="grid grid-cols-7 gap-1">
        {weeks.flat().map((cell, index) => {
          const day = dayView(cell, days, currency, variant);
          if (!day) return <div key={`blank-${index}`} className={CELL_BOX[variant]} />;
          const box = classNames(
            CELL_BOX[variant],
            TINT[day.tint],
            'flex flex-col items-start border border-transparent text-left',
          );
          const content = (
            <>
              <span className="text-text-secondary">{day.dayOfMonth}</span>
              {day.active && (
                <span
                  className={classNames('font-data mt-0.5 w-full truncate', toneClass(day.tone, 'text-text-primary'))}
                >
                  {loading ? '…' : day.amount}
                </span>
              )}
            </>
          );
          if (!day.active) {
            return (
              <div key={day.date} className={box}>
                {content}
              </div>
            );
          }
          return (
            <button
              key={day.date}
              type="button"
              className={classNames(
                box,
                'cursor-pointer transition-colors hover:border-accent/40 hover:ring-1 hover:ring-accent/20',
              )}
              title={t('calendar.dayTooltip', { count: day.trades, pnl: day.amount })}
              aria-label={t('calendar.openDay', { date: day.date })}
              onClick={() => void navigate(`/journal?date=${day.date}`)}
            >
              {content}
            </button>
          );
        })}
      </div>
      {variant === 'full' && (
        <div className="mt-3 flex flex-wrap items-center gap-4 text-xs text-text-secondary">
          <span className="flex items-center gap-1.5">
            <span aria-hidden="true" className="size-2.5 rounded-[4px] bg-profit/30" />
            {t('calendar.legendProfit')}
          </span>
          <span className="flex items-center gap-1.5">
            <span aria-hidden="true" className="size-2.5 rounded-[4px] bg-loss/30" />
            {t('calendar.legendLoss')}
          </span>
          <span>{t('calendar.clickHint')}</span>
        </div>
      )}
    </div>
  );
}
