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

/** Inclusive local dates (YYYY-MM-DD) of the account's time zone; a missing end leaves the period open. */
export type DateRange = { from?: string; to?: string };

function rangeQuery(range: DateRange, query = new URLSearchParams()): string {
  if (range.from) query.set('from', range.from);
  if (range.to) query.set('to', range.to);
  return query.toString();
}

/** The reply of GET /analytics/performance: money as decimal text, ratios as numbers. */
export type PerformanceReport = {
  trades: number;
  wins: number;
  losses: number;
  breakeven: number;
  win_rate: number;
  net_pnl: AnalyticsDecimal;
  gross_profit: AnalyticsDecimal;
  gross_loss: AnalyticsDecimal;
  profit_factor: number | null;
  avg_win: AnalyticsDecimal | null;
  avg_loss: AnalyticsDecimal | null;
  payoff_ratio: number | null;
  expectancy: AnalyticsDecimal | null;
  largest_win: AnalyticsDecimal | null;
  largest_loss: AnalyticsDecimal | null;
  max_drawdown: AnalyticsDecimal;
  max_drawdown_percent: number | null;
  longest_win_streak: number;
  longest_loss_streak: number;
  current_streak: number;
  avg_hold_seconds: number | null;
  avg_hold_seconds_win: number | null;
  avg_hold_seconds_loss: number | null;
  r_trades: number;
  avg_r: number | null;
  total_r: number;
};

export function getPerformance(range: DateRange = {}): Promise<PerformanceReport> {
  const query = rangeQuery(range);
  return apiRequest<PerformanceReport>(`/analytics/performance${query ? `?${query}` : ''}`);
}

/** What the breakdown card groups closed trades by, in the order its choice lists them. */
export const BREAKDOWN_KEYS = [
  'symbol',
  'strategy',
  'tag',
  'emotion',
  'side',
  'market_type',
  'exchange',
  'weekday',
  'hour',
  'hold_time',
] as const;

export type BreakdownKey = (typeof BREAKDOWN_KEYS)[number];

/** One group of GET /analytics/breakdown; `key` is null for trades without one (no strategy, tag, emotion). */
export type BreakdownRow = {
  key: string | null;
  trades: number;
  wins: number;
  win_rate: number;
  pnl: AnalyticsDecimal;
  avg_pnl: AnalyticsDecimal;
  profit_factor: number | null;
  avg_r: number | null;
};

export function getBreakdown(by: BreakdownKey, range: DateRange = {}): Promise<ListEnvelope<BreakdownRow>> {
  return apiRequest<ListEnvelope<BreakdownRow>>(
    `/analytics/breakdown?${rangeQuery(range, new URLSearchParams({ by }))}`,
  );
}
