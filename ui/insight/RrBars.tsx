import { useTranslation } from 'react-i18next';
import { RR_ROWS_SHOWN, type RrRow } from '../api/analytics';
import { toFixedExact } from '../shared/fixedPoint';
import { barScale, barWidth } from './barScale';

type RrBarsProps = { rows: readonly RrRow[]; avgPlanned: number; avgRealized: number };

function ratio(value: number): string {
  return `${toFixedExact(value, 2)}R`;
}

function Track({ label, width, fillClass }: { label: string; width: string; fillClass: string }) {
  return (
    <div className="flex items-center">
      <span className="w-14 shrink-0 text-[10px] text-text-secondary">{label}</span>
      <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-surface-hover">
        <div className={`bar-fill h-full rounded-full ${fillClass}`} style={{ width }} />
      </div>
    </div>
  );
}

/** Planned against realised reward-to-risk of the latest trades, with the service's averages of all. */
export function RrBars({ rows, avgPlanned, avgRealized }: RrBarsProps) {
  const { t } = useTranslation();
  const shown = rows.slice(0, RR_ROWS_SHOWN);
  if (shown.length === 0) return null;
  const scale = barScale(shown.flatMap((row) => [row.planned_rr, row.realized_rr]));
  return (
    <div>
      <div className="mb-4 flex flex-wrap gap-4 text-sm">
        <span>
          {t('analytics.rrAvgPlanned')}: <span className="font-data text-text-primary">{ratio(avgPlanned)}</span>
        </span>
        <span>
          {t('analytics.rrAvgRealized')}:{' '}
          <span className={`font-data ${avgRealized >= 0 ? 'text-profit' : 'text-loss'}`}>{ratio(avgRealized)}</span>
        </span>
      </div>
      <ul role="list" className="flex flex-col gap-3">
        {shown.map((row) => (
          <li key={`${row.symbol}-${row.planned_rr}-${row.realized_rr}`} className="flex flex-col gap-1">
            <div className="flex items-center justify-between text-xs">
              <span className="font-medium">{row.symbol}</span>
              <span className="font-data text-text-secondary">
                {`${toFixedExact(row.planned_rr, 2)}R → ${ratio(row.realized_rr)}`}
              </span>
            </div>
            <Track label={t('analytics.rrPlanned')} width={barWidth(row.planned_rr, scale)} fillClass="bg-accent/60" />
            <Track
              label={t('analytics.rrActual')}
              width={barWidth(row.realized_rr, scale)}
              fillClass={row.realized_rr >= 0 ? 'bg-profit' : 'bg-loss'}
            />
          </li>
        ))}
      </ul>
    </div>
  );
}
