import { useTranslation } from 'react-i18next';
import { Card } from '../shared/Card';
import { classNames } from '../shared/classNames';
import { FittedFigure } from '../shared/FittedFigure';
import type { FormattedValue } from '../shared/tone';
import { TONE_CLASSES, type DashboardFigures } from './dashboardFigures';

function Figure({ label, value, loading }: { label: string; value: FormattedValue; loading: boolean }) {
  return (
    <div className="figure-box min-w-0 flex-1">
      <p className="text-sm text-text-secondary">{label}</p>
      <FittedFigure
        text={loading ? '…' : value.text}
        className={classNames('mt-2 [--figure-size:1.5rem]', TONE_CLASSES[value.tone])}
      />
    </div>
  );
}

function GoalSection({ figures, loading }: { figures: DashboardFigures; loading: boolean }) {
  const { t } = useTranslation();
  return (
    <div className="mt-5 border-t border-glass-border pt-4">
      <div className="mb-2 flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-sm text-text-secondary">{t('dashboard.monthlyGoal')}</p>
          <p>
            <span className="font-data text-lg font-medium">{loading ? '…' : figures.goalPercent}</span>{' '}
            <span className="text-sm text-text-secondary">
              ({t('dashboard.monthGoalTarget')}: {figures.target.text})
            </span>
          </p>
        </div>
        <p className={classNames('font-data text-sm', TONE_CLASSES[figures.monthPnl.tone])}>
          {t('dashboard.monthPnl')}: {loading ? '…' : figures.monthPnl.text}
        </p>
      </div>
      <div
        className="h-2 overflow-hidden rounded-full bg-surface-hover"
        role="progressbar"
        aria-label={t('dashboard.monthlyGoal')}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={figures.progressFill}
      >
        <div
          className={classNames('bar-fill h-full rounded-full', figures.progress >= 100 ? 'bg-profit' : 'bg-accent')}
          style={{ width: `${figures.progressFill}%` }}
        />
      </div>
      <p className="mt-2 text-xs text-text-secondary">
        {loading ? '…' : t('dashboard.monthGoalProgress', { percent: figures.progressPercent })}
      </p>
    </div>
  );
}

/** Starting capital, computed balance and growth, with the monthly goal when one is set. */
export function CapitalCard({ figures, loading }: { figures: DashboardFigures; loading: boolean }) {
  const { t } = useTranslation();
  return (
    <Card className="p-5">
      <p className="mb-4 text-xs text-text-secondary">{t('dashboard.capitalDisclaimer')}</p>
      <div className="flex flex-col gap-4 sm:flex-row">
        <Figure label={t('dashboard.startingCapital')} value={figures.startingCapital} loading={loading} />
        <Figure label={t('dashboard.computedBalance')} value={figures.balance} loading={loading} />
        <Figure label={t('dashboard.growthPercent')} value={figures.growth} loading={loading} />
      </div>
      {figures.hasGoal && <GoalSection figures={figures} loading={loading} />}
    </Card>
  );
}
