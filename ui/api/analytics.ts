import { apiRequest } from './client';
import type { components, operations } from './schema.generated';
import type { AsRead, DataRow, ListEnvelope } from './asRead';

type Schemas = components['schemas'];

/** The reply of GET /analytics/summary. Money is in `reporting_currency`. */
export type AnalyticsSummary = AsRead<
  Schemas['AnalyticsSummary'],
  | 'total_pnl'
  | 'weekly_pnl'
  | 'starting_capital'
  | 'computed_balance'
  | 'monthly_goal_percent'
  | 'month_pnl'
  | 'month_goal_target',
  'all_trades' | 'weekly_pnl' | 'reporting_currency' | 'month_pnl'
>;

export type EquityPoint = DataRow<Schemas['EquityCurve']>;

/** A row without a colour shows the emotion's dot unfilled. */
export type EmotionPnlRow = AsRead<DataRow<Schemas['EmotionPnl']>, never, 'color'>;

/** With `group=day` its `period` starts with the day, YYYY-MM-DD. */
export type PnlBreakdownRow = DataRow<Schemas['PnlBreakdown']>;

export type PlannedVsActualReport = Schemas['RewardToRiskReport'];
export type RrRow = DataRow<PlannedVsActualReport>;

export type BreakdownGroup = NonNullable<NonNullable<operations['getPnlBreakdown']['parameters']['query']>['group']>;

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
export type PerformanceReport = Schemas['PerformanceReport'];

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
] as const satisfies readonly BreakdownKey[];

export type BreakdownKey = operations['getBreakdown']['parameters']['query']['by'];

/** One group of GET /analytics/breakdown; `key` is null for trades without one (no strategy, tag, emotion). */
export type BreakdownRow = DataRow<Schemas['BreakdownReport']>;

export function getBreakdown(by: BreakdownKey, range: DateRange = {}): Promise<ListEnvelope<BreakdownRow>> {
  return apiRequest<ListEnvelope<BreakdownRow>>(
    `/analytics/breakdown?${rangeQuery(range, new URLSearchParams({ by }))}`,
  );
}
