import type { EmotionPnlRow } from '../api/analytics';
import { formatSignedMoney } from '../shared/money';
import { barScale, barWidth } from './barScale';
import { toneClass } from './toneClass';

type EmotionBarsProps = { rows: readonly EmotionPnlRow[]; maxBars?: number };

export function EmotionBars({ rows, maxBars = 5 }: EmotionBarsProps) {
  const shown = rows.slice(0, maxBars);
  if (shown.length === 0) return null;
  const scale = barScale(shown.map((row) => row.pnl));
  return (
    <ul role="list" className="flex flex-col gap-3">
      {shown.map((row) => {
        const money = formatSignedMoney(row.pnl);
        const fill = row.color ?? (row.pnl >= 0 ? 'var(--profit)' : 'var(--loss)');
        return (
          <li key={row.emotion}>
            <div className="mb-1 flex items-center justify-between gap-2 text-sm">
              <span className="flex min-w-0 items-center gap-2">
                {row.color && (
                  <span aria-hidden="true" className="size-2 shrink-0 rounded-full" style={{ background: row.color }} />
                )}
                <span className="truncate">{row.emotion}</span>
              </span>
              <span className={`font-data ${toneClass(money.tone)}`}>{money.text}</span>
            </div>
            <div className="h-2 overflow-hidden rounded-full bg-surface-hover">
              <div
                className="bar-fill h-full rounded-full"
                style={{ width: barWidth(row.pnl, scale), background: fill }}
              />
            </div>
          </li>
        );
      })}
    </ul>
  );
}
