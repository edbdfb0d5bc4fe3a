import type { DateRange, PerformanceReport } from '../api/analytics';
import { formatMoney, formatSignedMoney } from '../shared/money';
import { formatRate } from '../shared/percent';
import { MISSING_VALUE } from '../shared/missing';
import { formatR } from '../shared/rMultiple';
import { toneOf, type FormattedValue } from '../shared/tone';
import { zonedDay } from '../shared/zonedTime';

/** The figures of the performance card in the order it shows them; each names its dictionary label. */
export const PERFORMANCE_FIGURES = [
  'netPnl',
  'trades',
  'winRate',
  'profitFactor',
  'expectancy',
  'payoffRatio',
  'avgWin',
  'avgLoss',
  'largestWin',
  'largestLoss',
  'maxDrawdown',
  'maxDrawdownPercent',
  'longestWinStreak',
  'longestLossStreak',
  'currentStreak',
  'avgHold',
  'avgHoldWin',
  'avgHoldLoss',
  'avgR',
  'totalR',
] as const;

export type PerformanceFigure = (typeof PERFORMANCE_FIGURES)[number];

/** A hold time split into the two largest units that matter; the card words it per language. */
export type Duration =
  | { unit: 'seconds'; seconds: number }
  | { unit: 'minutes'; minutes: number }
  | { unit: 'hours'; hours: number; minutes: number }
  | { unit: 'days'; days: number; hours: number };

export function durationOf(totalSeconds: number): Duration {
  const seconds = Math.max(0, Math.round(totalSeconds));
  if (seconds < 60) return { unit: 'seconds', seconds };
  if (seconds < 3600) return { unit: 'minutes', minutes: Math.floor(seconds / 60) };
  if (seconds < 86400)
    return { unit: 'hours', hours: Math.floor(seconds / 3600), minutes: Math.floor((seconds % 3600) / 60) };
  return { unit: 'days', days: Math.floor(seconds / 86400), hours: Math.floor((seconds % 86400) / 3600) };
}

/** A ratio with two decimals, or the missing mark (no loss to divide by). */
export function formatRatio(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? value.toFixed(2) : MISSING_VALUE;
}

/** A streak: "+3" for three wins in a row, "-2" for two losses, "0" after a break-even. */
export function formatStreak(value: number): FormattedValue {
  return { text: value > 0 ? `+${value}` : String(value), tone: toneOf(value) };
}

/** The figure's text and tone; hold times come back as durations for the card to word. */
export function performanceFigure(
  report: PerformanceReport,
  figure: PerformanceFigure,
  currency: string,
): FormattedValue | Duration | null {
  switch (figure) {
    case 'netPnl':
      return formatSignedMoney(report.net_pnl, currency);
    case 'trades':
      return { text: String(report.trades), tone: 'neutral' };
    case 'winRate':
      return { text: formatRate(report.win_rate), tone: 'neutral' };
    case 'profitFactor':
      return { text: formatRatio(report.profit_factor), tone: 'neutral' };
    case 'payoffRatio':
      return { text: formatRatio(report.payoff_ratio), tone: 'neutral' };
    case 'expectancy':
      return formatSignedMoney(report.expectancy, currency);
    case 'avgWin':
      return formatSignedMoney(report.avg_win, currency);
    case 'avgLoss':
      return formatSignedMoney(report.avg_loss, currency);
    case 'largestWin':
      return formatSignedMoney(report.largest_win, currency);
    case 'largestLoss':
      return formatSignedMoney(report.largest_loss, currency);
    case 'maxDrawdown': {
      const amount = formatMoney(report.max_drawdown, currency);
      return { text: amount.text, tone: Number(report.max_drawdown) > 0 ? 'loss' : 'neutral' };
    }
    case 'maxDrawdownPercent':
      return {
        text: report.max_drawdown_percent == null ? MISSING_VALUE : `${report.max_drawdown_percent.toFixed(2)}%`,
        tone: 'neutral',
      };
    case 'longestWinStreak':
      return { text: String(report.longest_win_streak), tone: 'neutral' };
    case 'longestLossStreak':
      return { text: String(report.longest_loss_streak), tone: 'neutral' };
    case 'currentStreak':
      return formatStreak(report.current_streak);
    case 'avgHold':
      return report.avg_hold_seconds == null ? null : durationOf(report.avg_hold_seconds);
    case 'avgHoldWin':
      return report.avg_hold_seconds_win == null ? null : durationOf(report.avg_hold_seconds_win);
    case 'avgHoldLoss':
      return report.avg_hold_seconds_loss == null ? null : durationOf(report.avg_hold_seconds_loss);
    case 'avgR':
      return formatR(report.avg_r);
    case 'totalR':
      return formatR(report.total_r);
  }
}

/** The periods both cards offer, in days; "all" is the whole journal. */
export const EDGE_PERIODS = ['all', '7', '30', '90', '365'] as const;
export type EdgePeriod = (typeof EDGE_PERIODS)[number];

/**
 * The dates of a period ending today (today included) where today is the date on the
 * account's clocks in `zone`, as the service counts days; the whole journal for "all".
 */
export function rangeOfPeriod(period: EdgePeriod, now: Date, zone: string): DateRange {
  if (period === 'all') return {};
  const to = zonedDay(now.getTime(), zone);
  const from = new Date(`${to}T00:00:00Z`);
  from.setUTCDate(from.getUTCDate() - (Number(period) - 1));
  return { from: from.toISOString().slice(0, 10), to };
}
