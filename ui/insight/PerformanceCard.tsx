import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getPerformance, type PerformanceReport } from '../api/analytics';
import { Card } from '../shared/Card';
import { EmptyState } from '../shared/EmptyState';
import { MISSING_VALUE } from '../shared/missing';
import type { FormattedValue } from '../shared/tone';
import { useLatestLoad } from '../shared/useLatestLoad';
import { accountRangeOfPeriod } from './accountPeriod';
import { PeriodChips } from './PeriodChips';
import { PERFORMANCE_FIGURES, performanceFigure, type Duration, type EdgePeriod } from './performanceFigures';
import { toneClass } from './toneClass';

type Loaded = { report: PerformanceReport | null; failed: boolean };

function usePerformance(tradeVersion: number, period: EdgePeriod) {
  return useLatestLoad<Loaded>(
    () =>
      accountRangeOfPeriod(period, new Date())
        .then(getPerformance)
        .then((report) => ({ report, failed: false }))
        .catch(() => ({ report: null, failed: true })),
    [period],
    { report: null, failed: false },
    [tradeVersion],
  );
}

function isDuration(value: FormattedValue | Duration): value is Duration {
  return 'unit' in value;
}

/** The period's expectancy, drawdown, streaks, hold times and R, each figure named and explained on hover. */
export function PerformanceCard({ tradeVersion, currency }: { tradeVersion: number; currency: string }) {
  const { t } = useTranslation();
  const [period, setPeriod] = useState<EdgePeriod>('all');
  const { value, loading } = usePerformance(tradeVersion, period);
  const report = value.report;

  const shown = (figure: (typeof PERFORMANCE_FIGURES)[number]) => {
    if (!report) return { text: MISSING_VALUE, className: '' };
    const result = performanceFigure(report, figure, currency);
    if (result === null) return { text: MISSING_VALUE, className: '' };
    if (isDuration(result)) return { text: t(`performance.duration.${result.unit}`, result), className: '' };
    return { text: result.text, className: toneClass(result.tone) };
  };

  let body;
  if (loading && !report) body = <p className="text-sm text-text-secondary">{t('common.loading')}</p>;
  else if (value.failed)
    body = <EmptyState title={t('performance.failedTitle')} description={t('performance.failedHint')} />;
  else if (!report || report.trades === 0)
    body = <EmptyState title={t('dashboard.noTradesTitle')} description={t('analytics.breakdownEmpty')} />;
  else
    body = (
      <dl className="grid grid-cols-2 gap-x-4 gap-y-3 sm:grid-cols-3 lg:grid-cols-5">
        {PERFORMANCE_FIGURES.map((figure) => {
          const { text, className } = shown(figure);
          const hint = t(`performance.hints.${figure}`);
          return (
            <div key={figure} className="min-w-0" title={hint}>
              <dt className="truncate text-xs text-text-secondary" aria-description={hint}>
                {t(`performance.figures.${figure}`)}
              </dt>
              <dd className={`font-data text-sm ${className}`}>{text}</dd>
            </div>
          );
        })}
      </dl>
    );

  return (
    <Card className="p-5" role="region" aria-labelledby="performance-title">
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <h2 id="performance-title" className="text-sm font-medium">
          {t('performance.title')}
        </h2>
        <PeriodChips value={period} onChange={setPeriod} />
      </div>
      {body}
    </Card>
  );
}
