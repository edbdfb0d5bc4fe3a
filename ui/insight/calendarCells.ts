import { formatMoney } from '../shared/money';
import type { Tone } from '../shared/tone';
import type { CalendarCell, DayTotal } from './monthMath';

export type CalendarVariant = 'compact' | 'full';

export type DayTint = 'profit' | 'loss' | 'active' | 'none';

/** What one day cell of the P&L calendar shows. */
export type DayView = {
  date: string;
  dayOfMonth: number;
  /** Trades were closed on the day: it shows its amount and opens the journal. */
  active: boolean;
  tint: DayTint;
  trades: number;
  amount: string;
  tone: Tone;
};

export function dayView(
  cell: CalendarCell,
  days: ReadonlyMap<string, DayTotal>,
  currency: string,
  variant: CalendarVariant,
): DayView | null {
  if (!cell.inMonth || cell.date === null) return null;
  const total = days.get(cell.date);
  const pnl = total?.pnl ?? 0;
  const trades = total?.trades ?? 0;
  const active = trades > 0;
  const amount = formatMoney(pnl, currency, { signed: true, compact: variant === 'compact' });
  const tint: DayTint = pnl > 0 ? 'profit' : pnl < 0 ? 'loss' : active ? 'active' : 'none';
  return { date: cell.date, dayOfMonth: cell.dayOfMonth, active, tint, trades, amount: amount.text, tone: amount.tone };
}
