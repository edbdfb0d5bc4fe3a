import { useTranslation } from 'react-i18next';
import { classNames } from '../shared/classNames';
import { EDGE_PERIODS, type EdgePeriod } from './performanceFigures';

/** The period choice of the performance and breakdown cards. */
export function PeriodChips({ value, onChange }: { value: EdgePeriod; onChange: (period: EdgePeriod) => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-wrap gap-2" role="group" aria-label={t('performance.period')}>
      {EDGE_PERIODS.map((period) => (
        <button
          key={period}
          type="button"
          className={classNames('chip', value === period && 'chip-active')}
          aria-pressed={value === period}
          onClick={() => onChange(period)}
        >
          {t(`performance.periods.${period}`)}
        </button>
      ))}
    </div>
  );
}
