import type { PnlBreakdownRow } from '../api/analytics';
import { formatSignedMoney } from '../shared/money';
import { barScale, barWidth } from './barScale';
import { toneClass } from './toneClass';

export function BreakdownBars({ rows }: { rows: readonly PnlBreakdownRow[] }) {
  if (rows.length === 0) return null;
  const scale = barScale(rows.map((row) => row.pnl));
  return (
    <ul role="list" className="flex flex-col gap-2">
      {rows.map((row) => {
        const money = formatSignedMoney(row.pnl);
        return (
          <li key={row.period} className="flex items-center gap-3 text-sm">
            <span className="w-24 shrink-0 truncate text-text-secondary">{row.period}</span>
            <div className="h-2 flex-1 overflow-hidden rounded-full bg-surface-hover">
              <div
                className={`bar-fill h-full rounded-full ${row.pnl >= 0 ? 'bg-profit' : 'bg-loss'}`}
                style={{ width: barWidth(row.pnl, scale) }}
              />
            </div>
            <span className={`font-data w-20 shrink-0 text-right ${toneClass(money.tone)}`}>{money.text}</span>
          </li>
        );
      })}
    </ul>
  );
}
