import { apiRequest } from './client';

/** A decimal that the service may send as a JSON number or as a string of digits. */
export type AnalyticsDecimal = number | string;

/** The reply of GET /analytics/summary. Money is in `reporting_currency`. */
export type AnalyticsSummary = {
  total_trades: number;
  all_trades?: number | null;
  winning_trades: number;
  win_rate: number;
  total_pnl: AnalyticsDecimal | null;
  weekly_pnl?: AnalyticsDecimal | null;
  reporting_currency?: string | null;
  starting_capital?: AnalyticsDecimal | null;
  computed_balance?: AnalyticsDecimal | null;
  growth_percent?: number | null;
  monthly_goal_percent?: AnalyticsDecimal | null;
  month_pnl?: AnalyticsDecimal | null;
  month_goal_progress?: number | null;
  month_goal_target?: AnalyticsDecimal | null;
};

export type EquityPoint = {
  /** The day as the service labels it; shown as it comes. */
  date: string;
  cumulative_pnl: number;
};

export type EmotionPnlRow = {
  emotion: string;
  pnl: number;
  color?: string;
};

export type PnlBreakdownRow = {
  /** With `group=day` its first ten characters are the day, YYYY-MM-DD. */
  period: string;
  pnl: number;
  trades: number;
};

export type RrRow = {
  symbol: string;
  planned_rr: number;
  realized_rr: number;
};

export type PlannedVsActualReport = {
  data: RrRow[];
  avg_planned?: number;
  avg_realized?: number;
};

/** The equity, emotion and breakdown replies; a missing `data` counts as empty. */
export type ListEnvelope<Row> = { data?: Row[] | null };

export type BreakdownGroup = 'day' | 'week' | 'month';

/** The period chips of the dashboard and the analytics page, in days. */
export const PERIOD_CHOICES = ['7', '30', '90'] as const;

export type PeriodChoice = (typeof PERIOD_CHOICES)[number];

/** The number of days a period chip stands for; anything unknown means 30. */
export function periodDays(period: string): number {
  switch (period) {
    case '7':
      return 7;
    case '90':
      return 90;
    default:
      return 30;
  }
}

export function getAnalyticsSummary(): Promise<AnalyticsSummary> {
  return apiRequest<AnalyticsSummary>('/analytics/summary');
}

export function getEquityCurve(days = 30): Promise<ListEnvelope<EquityPoint>> {
  return apiRequest<ListEnvelope<EquityPoint>>(`/analytics/equity-curve?days=${days}`);
}

export function getEmotionPnl(): Promise<ListEnvelope<EmotionPnlRow>> {
  return apiRequest<ListEnvelope<EmotionPnlRow>>('/analytics/emotions');
}

export function getPnlBreakdown(days = 30, group: BreakdownGroup = 'day'): Promise<ListEnvelope<PnlBreakdownRow>> {
  return apiRequest<ListEnvelope<PnlBreakdownRow>>(`/analytics/pnl-breakdown?days=${days}&group=${group}`);
}

/** Day totals of the inclusive local dates `from` to `to` (YYYY-MM-DD), one row per day with closed trades. */
export function getDailyPnl(from: string, to: string): Promise<ListEnvelope<PnlBreakdownRow>> {
  return apiRequest<ListEnvelope<PnlBreakdownRow>>(`/analytics/pnl-breakdown?group=day&from=${from}&to=${to}`);
}

/** The R:R rows the analytics page shows and asks for: the most recently closed ones. */
export const RR_ROWS_SHOWN = 12;

/** The `limit` most recently closed rows, with the averages over every row. */
export function getPlannedVsActualRr(limit = RR_ROWS_SHOWN): Promise<PlannedVsActualReport> {
  return apiRequest<PlannedVsActualReport>(`/analytics/planned-vs-actual-rr?limit=${limit}`);
}
