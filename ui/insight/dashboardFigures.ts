import type { AnalyticsSummary } from '../api/analytics';
import { DEFAULT_CURRENCY } from '../shared/currency';
import { formatMoney, formatSignedMoney } from '../shared/money';
import { formatPercent, formatRate } from '../shared/percent';
import type { FormattedValue, Tone } from '../shared/tone';

/** What the dashboard shows before the first reply and after a failed load. */
export const EMPTY_SUMMARY: AnalyticsSummary = {
  total_trades: 0,
  all_trades: 0,
  winning_trades: 0,
  win_rate: 0,
  total_pnl: null,
  weekly_pnl: '0',
  starting_capital: null,
  computed_balance: '0',
  growth_percent: null,
  monthly_goal_percent: null,
  month_goal_target: null,
  month_goal_progress: null,
};

export type TileTone = Tone | 'accent';

export const TONE_CLASSES: Record<TileTone, string> = {
  profit: 'text-profit',
  loss: 'text-loss',
  accent: 'text-accent',
  neutral: 'text-text-primary',
};

export type DashboardFigures = {
  currency: string;
  tradeCount: number;
  hasClosedTrades: boolean;
  hasCapital: boolean;
  hasGoal: boolean;
  totalPnl: FormattedValue;
  thisWeek: FormattedValue;
  winRate: string;
  startingCapital: FormattedValue;
  balance: FormattedValue;
  growth: FormattedValue;
  goalPercent: string;
  monthPnl: FormattedValue;
  /** The month's goal progress in percent as sent; may be negative or above 100. */
  progress: number;
  /** Width of the goal bar's fill, 0–100. */
  progressFill: number;
  /** The progress as a whole number, halves away from zero. */
  progressPercent: number;
  target: FormattedValue;
};

function isSet(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

/**
 * The balance without a "+" but with its minus: a trader who has lost more than
 * the starting capital must not read a positive balance.
 */
function balanceOf(value: AnalyticsSummary['computed_balance'], currency: string): FormattedValue {
  const plain = formatMoney(value, currency);
  return formatSignedMoney(value, currency).tone === 'loss' ? { ...plain, text: `-${plain.text}` } : plain;
}

function roundHalfAwayFromZero(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value));
}

/** Chooses and formats what the dashboard shows; it derives no figure of its own. */
export function dashboardFigures(summary: AnalyticsSummary): DashboardFigures {
  const currency = summary.reporting_currency ?? DEFAULT_CURRENCY;
  const hasCapital = isSet(summary.starting_capital);
  const progress = summary.month_goal_progress ?? 0;
  return {
    currency,
    tradeCount: summary.all_trades ?? summary.total_trades,
    hasClosedTrades: summary.total_trades > 0,
    hasCapital,
    hasGoal: hasCapital && isSet(summary.monthly_goal_percent),
    totalPnl: formatSignedMoney(summary.total_pnl, currency),
    thisWeek: formatSignedMoney(summary.weekly_pnl ?? '0', currency),
    winRate: formatRate(summary.win_rate),
    startingCapital: formatMoney(summary.starting_capital, currency),
    balance: balanceOf(summary.computed_balance, currency),
    growth: formatPercent(summary.growth_percent),
    goalPercent: `+${String(summary.monthly_goal_percent ?? '')}%`,
    monthPnl: formatSignedMoney(summary.month_pnl ?? '0', currency),
    progress,
    progressFill: Math.min(Math.max(progress, 0), 100),
    progressPercent: roundHalfAwayFromZero(progress),
    target: formatMoney(summary.month_goal_target, currency),
  };
}
