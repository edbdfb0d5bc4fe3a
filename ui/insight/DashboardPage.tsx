import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import {
  getAnalyticsSummary,
  getEmotionPnl,
  getEquityCurve,
  periodDays,
  PERIOD_CHOICES,
  type AnalyticsSummary,
  type EmotionPnlRow,
  type EquityPoint,
  type PeriodChoice,
  type PnlBreakdownRow,
} from '../api/analytics';
import { RecentTradesLoader } from '../api/trades';
import { usePageFrame } from '../frame/PageFrameContext';
import { ActivationCard } from '../trades/ActivationCard';
import { TradeRow } from '../trades/TradeRow';
import { Card } from '../shared/Card';
import { classNames } from '../shared/classNames';
import { FittedFigure } from '../shared/FittedFigure';
import { EmptyState } from '../shared/EmptyState';
import { PageHeader } from '../shared/PageHeader';
import { StatCardSkeleton } from '../shared/Skeleton';
import { CapitalCard } from './CapitalCard';
import { dashboardFigures, EMPTY_SUMMARY, TONE_CLASSES } from './dashboardFigures';
import { EmotionBars } from './EmotionBars';
import { EquityCurveChart } from './EquityCurveChart';
import { loadMonthRows, MonthCalendar } from './PnlCalendar';
import { currentMonth, type MonthRef } from './monthMath';
import { useTimeZone } from '../frame/TimeZoneContext';
import { useLatestLoad } from '../shared/useLatestLoad';
import { zonedToday } from '../shared/zonedTime';

type DashboardData = {
  summary: AnalyticsSummary;
  points: EquityPoint[];
  emotions: EmotionPnlRow[];
  month: MonthRef;
  monthRows: PnlBreakdownRow[];
};

type AnalyticsState = DashboardData & { loading: boolean };

function noData(month: MonthRef): DashboardData {
  return { summary: EMPTY_SUMMARY, points: [], emotions: [], month, monthRows: [] };
}

/** The dashboard's figures; a failed load shows none, and a slow reply overtaken by a newer one is dropped. */
function useDashboardAnalytics(tradeVersion: number, period: PeriodChoice): AnalyticsState {
  const { zone } = useTimeZone();
  const { value, loading } = useLatestLoad<DashboardData>(
    async () => {
      // The calendar's month (the account's) is asked for with the rest, not after the summary says it shows.
      const month = currentMonth(zonedToday(zone));
      try {
        const [summary, curve, emotions, monthRows] = await Promise.all([
          getAnalyticsSummary(),
          getEquityCurve(periodDays(period)),
          getEmotionPnl(),
          loadMonthRows(month),
        ]);
        return { summary, points: curve.data ?? [], emotions: emotions.data ?? [], month, monthRows };
      } catch {
        return noData(month);
      }
    },
    [period, zone],
    noData(currentMonth(zonedToday(zone))),
    [tradeVersion],
  );
  return { ...value, loading };
}

function CallToAction({ text, to, label }: { text: string; to: string; label: string }) {
  return (
    <Card className="flex flex-wrap items-center gap-3 p-4">
      <p className="text-sm text-text-secondary">{text}</p>
      <Link to={to} className="btn-primary">
        {label}
      </Link>
    </Card>
  );
}

function PanelCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card className="min-h-[180px] p-5">
      <h2 className="mb-4 border-b border-glass-border pb-2 text-sm font-medium">{title}</h2>
      {children}
    </Card>
  );
}

/** The trader's standing at a glance; every figure is the service's. */
export function DashboardPage() {
  const { t } = useTranslation();
  const { openNewTrade, tradeVersion, bumpTrades, isOnline } = usePageFrame();
  const [period, setPeriod] = useState<PeriodChoice>('30');
  const analytics = useDashboardAnalytics(tradeVersion, period);
  const recent = RecentTradesLoader(tradeVersion, 5);
  const figures = dashboardFigures(analytics.summary);
  const hasTrades = figures.tradeCount > 0 || recent.trades.length > 0;
  const ready = !analytics.loading && !recent.loading;
  const firstTrade = (
    <button type="button" className="btn-primary" disabled={!isOnline} onClick={openNewTrade}>
      {t('activation.firstTrade')}
    </button>
  );

  const tiles = [
    { key: 'totalPnl', label: t('dashboard.totalPnl'), value: figures.totalPnl.text, tone: figures.totalPnl.tone },
    { key: 'winRate', label: t('dashboard.winRate'), value: figures.winRate, tone: 'accent' as const },
    { key: 'thisWeek', label: t('dashboard.thisWeek'), value: figures.thisWeek.text, tone: figures.thisWeek.tone },
    { key: 'trades', label: t('dashboard.trades'), value: String(figures.tradeCount), tone: 'neutral' as const },
  ];

  let equityBody: ReactNode;
  if (figures.hasClosedTrades && analytics.points.length > 0) {
    equityBody = <EquityCurveChart points={analytics.points} />;
  } else if (hasTrades) {
    equityBody = (
      <EmptyState
        title={t('dashboard.noClosedTitle')}
        description={t('dashboard.noClosedDescription')}
        action={
          <Link to="/trades" className="btn-primary">
            {t('dashboard.viewTrades')}
          </Link>
        }
      />
    );
  } else {
    equityBody = (
      <EmptyState
        title={t('dashboard.noTradesTitle')}
        description={t('dashboard.noTradesDescription')}
        action={firstTrade}
      />
    );
  }

  return (
    <div className="flex flex-col gap-8">
      <PageHeader title={t('dashboard.title')} description={t('dashboard.description')} />
      {ready && !hasTrades && <ActivationCard onOpenWizard={openNewTrade} onActivated={bumpTrades} />}
      {figures.hasClosedTrades && <CallToAction text={t('dashboard.reviewCta')} to="/review" label={t('nav.review')} />}
      {figures.hasCapital ? (
        <CapitalCard figures={figures} loading={analytics.loading} />
      ) : (
        ready &&
        hasTrades && <CallToAction text={t('dashboard.setCapitalCta')} to="/settings" label={t('nav.settings')} />
      )}
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {tiles.map((tile) =>
          analytics.loading ? (
            <Card key={tile.key}>
              <StatCardSkeleton />
            </Card>
          ) : (
            <Card key={tile.key} className="figure-box p-5">
              <p className="text-sm text-text-secondary">{tile.label}</p>
              <FittedFigure text={tile.value} className={classNames('mt-2', TONE_CLASSES[tile.tone])} />
            </Card>
          ),
        )}
      </div>
      <Card className="min-h-[220px] p-5">
        <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
          <h2 className="text-sm font-medium">{t('dashboard.equityCurve')}</h2>
          <div className="flex gap-2">
            {PERIOD_CHOICES.map((choice) => (
              <button
                key={choice}
                type="button"
                className={classNames('chip', period === choice && 'chip-active')}
                aria-pressed={period === choice}
                onClick={() => setPeriod(choice)}
              >
                {t(`dashboard.period.${choice}`)}
              </button>
            ))}
          </div>
        </div>
        {equityBody}
      </Card>
      {figures.hasClosedTrades && (
        <Card className="p-5">
          <h2 className="mb-4 text-sm font-medium">{t('calendar.title')}</h2>
          <MonthCalendar
            variant="compact"
            month={analytics.month}
            rows={analytics.monthRows}
            loading={analytics.loading}
            currency={figures.currency}
          />
        </Card>
      )}
      <div className="grid gap-4 lg:grid-cols-2">
        <PanelCard title={t('dashboard.pnlByEmotion')}>
          {analytics.emotions.length === 0 ? (
            <EmptyState
              title={t('dashboard.chartEmpty')}
              description={t(
                hasTrades && !figures.hasClosedTrades ? 'dashboard.chartEmptyOpenHint' : 'dashboard.chartEmptyHint',
              )}
            />
          ) : (
            <EmotionBars rows={analytics.emotions} />
          )}
        </PanelCard>
        <PanelCard title={t('dashboard.recentTrades')}>
          {recent.trades.length === 0 ? (
            <EmptyState
              title={t('dashboard.recentEmpty')}
              description={t('dashboard.recentEmptyHint')}
              action={firstTrade}
            />
          ) : (
            <ul className="flex flex-col">
              {recent.trades.map((trade) => (
                <TradeRow key={trade.id} trade={trade} />
              ))}
            </ul>
          )}
        </PanelCard>
      </div>
    </div>
  );
}
