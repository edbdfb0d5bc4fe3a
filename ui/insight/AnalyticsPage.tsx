import { useId, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  getAnalyticsSummary,
  getPlannedVsActualRr,
  getPnlBreakdown,
  periodDays,
  PERIOD_CHOICES,
  type BreakdownGroup,
  type PeriodChoice,
  type PlannedVsActualReport,
  type PnlBreakdownRow,
} from '../api/analytics';
import { usePageFrame } from '../frame/PageFrameContext';
import { Card } from '../shared/Card';
import { classNames } from '../shared/classNames';
import { DEFAULT_CURRENCY } from '../shared/currency';
import { EmptyState } from '../shared/EmptyState';
import { PageHeader } from '../shared/PageHeader';
import { useLatestLoad } from '../shared/useLatestLoad';
import { BreakdownBars } from './BreakdownBars';
import { BreakdownCard } from './BreakdownCard';
import { PerformanceCard } from './PerformanceCard';
import { PnlCalendar } from './PnlCalendar';
import { RrBars } from './RrBars';

const GROUPS: readonly BreakdownGroup[] = ['day', 'week', 'month'];

function useReportingCurrency(tradeVersion: number): string {
  return useLatestLoad(
    () => getAnalyticsSummary().then((summary) => summary.reporting_currency ?? DEFAULT_CURRENCY),
    [],
    DEFAULT_CURRENCY,
    [tradeVersion],
  ).value;
}

/** A failed load shows no rows rather than the last period's. */
function useBreakdown(tradeVersion: number, period: PeriodChoice, group: BreakdownGroup) {
  const { value, loading } = useLatestLoad<PnlBreakdownRow[]>(
    () =>
      getPnlBreakdown(periodDays(period), group)
        .then((reply) => reply.data ?? [])
        .catch(() => []),
    [period, group],
    [],
    [tradeVersion],
  );
  return { rows: value, loading };
}

/** A failed report shows the empty state rather than the last one. */
function useRrReport(tradeVersion: number) {
  const { value, loading } = useLatestLoad<PlannedVsActualReport | null>(
    () => getPlannedVsActualRr().catch(() => null),
    [],
    null,
    [tradeVersion],
  );
  return { report: value, loading };
}

function Chip({ active, onClick, children }: { active: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={classNames('chip', active && 'chip-active')}
      aria-pressed={active}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function AnalyticsPage() {
  const { t } = useTranslation();
  const { tradeVersion } = usePageFrame();
  const pnlBreakdownTitle = useId();
  const [period, setPeriod] = useState<PeriodChoice>('30');
  const [group, setGroup] = useState<BreakdownGroup>('day');
  const currency = useReportingCurrency(tradeVersion);
  const breakdown = useBreakdown(tradeVersion, period, group);
  const rr = useRrReport(tradeVersion);
  const rrRows = rr.report?.data ?? [];

  return (
    <div className="flex flex-col gap-6">
      <PageHeader title={t('pages.analytics')} description={t('analytics.description')} />
      <PerformanceCard tradeVersion={tradeVersion} currency={currency} />
      <BreakdownCard tradeVersion={tradeVersion} currency={currency} />
      <Card className="p-5">
        <h2 className="mb-4 text-sm font-medium">{t('calendar.title')}</h2>
        <PnlCalendar variant="full" tradeVersion={tradeVersion} currency={currency} />
      </Card>
      <Card className="p-5">
        <h2 className="mb-4 text-sm font-medium">{t('analytics.plannedVsActual')}</h2>
        {rr.loading ? (
          <p className="text-sm text-text-secondary">{t('common.loading')}</p>
        ) : rrRows.length > 0 ? (
          <RrBars rows={rrRows} avgPlanned={rr.report?.avg_planned ?? 0} avgRealized={rr.report?.avg_realized ?? 0} />
        ) : (
          <EmptyState title={t('analytics.rrEmptyTitle')} description={t('analytics.rrEmptyHint')} />
        )}
      </Card>
      <Card className="p-5" role="region" aria-labelledby={pnlBreakdownTitle}>
        <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
          <h2 id={pnlBreakdownTitle} className="text-sm font-medium">
            {t('analytics.pnlBreakdown')}
          </h2>
          <div className="flex flex-wrap gap-2">
            {PERIOD_CHOICES.map((choice) => (
              <Chip key={choice} active={period === choice} onClick={() => setPeriod(choice)}>
                {t(`dashboard.period.${choice}`)}
              </Chip>
            ))}
            {GROUPS.map((choice) => (
              <Chip key={choice} active={group === choice} onClick={() => setGroup(choice)}>
                {t(`analytics.group.${choice}`)}
              </Chip>
            ))}
          </div>
        </div>
        {breakdown.loading ? (
          <p className="text-sm text-text-secondary">{t('common.loading')}</p>
        ) : breakdown.rows.length > 0 ? (
          <BreakdownBars rows={breakdown.rows} />
        ) : (
          <EmptyState title={t('dashboard.noTradesTitle')} description={t('analytics.breakdownEmpty')} />
        )}
      </Card>
    </div>
  );
}
