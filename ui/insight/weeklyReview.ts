import { toFixedExact } from '../shared/fixedPoint';
import { readDecimal } from '../shared/decimal';

/** The part of a trade that the weekly review reads. */
export type ReviewTrade = {
  status: string;
  pnl?: string | number | null;
  followed_plan?: boolean | null;
  closed_at?: string | null;
  emotion_name: string;
};

export type WorstEmotion = { name: string; pnl: number };

export type WeeklyReview = {
  /** Share of winning trades, 0–1. */
  winRate: number;
  closedCount: number;
  winningCount: number;
  /** Share of plan answers that say the plan was followed, 0–1. */
  planAdherencePct: number;
  /** The same share as a whole percentage, rounded from the counts. */
  planAdherencePercent: number;
  worstEmotion: WorstEmotion | null;
  prompts: string[];
};

/** How many closed trades answered the plan question, and how many of them followed the plan. */
export type PlanAnswers = { followed: number; answered: number };

export type ReviewOptions = { windowDays?: number; now?: Date | number };

export const UNTAGGED = 'Untagged';

const DAY_MS = 86_400_000;

function closedWithin(trade: ReviewTrade, start: number): boolean {
  if (trade.status !== 'closed' || !trade.closed_at) return false;
  const closedAt = Date.parse(trade.closed_at);
  return !Number.isNaN(closedAt) && closedAt >= start;
}

/**
 * Statistics of the trades closed in the rolling window that ends now (no
 * calendar-week or midnight boundary; a closing time after now still counts).
 */
export function computeWeeklyReview(trades: readonly ReviewTrade[], options: ReviewOptions = {}): WeeklyReview {
  const { windowDays = 7, now = Date.now() } = options;
  const start = (typeof now === 'number' ? now : now.getTime()) - windowDays * DAY_MS;
  const window = trades.filter((trade) => closedWithin(trade, start));

  let winning = 0;
  let answered = 0;
  let followed = 0;
  // A Map keeps the order in which names were first met, which settles ties.
  const sums = new Map<string, number>();
  for (const trade of window) {
    const value = trade.pnl == null ? 0 : readDecimal(trade.pnl);
    if (value !== undefined && value > 0) winning += 1;
    if (typeof trade.followed_plan === 'boolean') {
      answered += 1;
      if (trade.followed_plan) followed += 1;
    }
    const name = trade.emotion_name.trim() || UNTAGGED;
    sums.set(name, (sums.get(name) ?? 0) + (value ?? 0));
  }

  let worstEmotion: WorstEmotion | null = null;
  for (const [name, pnl] of sums) {
    if (worstEmotion === null || pnl < worstEmotion.pnl) worstEmotion = { name, pnl };
  }
  const closedCount = window.length;
  const winRate = closedCount === 0 ? 0 : winning / closedCount;
  const planAdherencePct = answered === 0 ? 0 : followed / answered;
  return {
    winRate,
    closedCount,
    winningCount: winning,
    planAdherencePct,
    worstEmotion,
    planAdherencePercent: wholePercent({ followed, answered }),
    prompts: reviewPrompts(closedCount, worstEmotion, winRate, { followed, answered }),
  };
}

/** A P&L sum as the review shows it: "+" for zero or more, two decimals, e.g. -12.50. */
export function signedSum(pnl: number): string {
  return `${pnl >= 0 ? '+' : ''}${toFixedExact(pnl, 2)}`;
}

/**
 * Plan adherence as a whole percentage, halves upwards, from the counts: 23 of 40 is 58,
 * where the share 0.575 times 100 would fall just below the half and give 57.
 */
export function wholePercent({ followed, answered }: PlanAnswers): number {
  return answered === 0 ? 0 : Math.round((followed * 100) / answered);
}

/**
 * The three reflection prompts. They are fixed English texts in every
 * interface language; without closed trades there is nothing to reflect on.
 */
export function reviewPrompts(
  closedCount: number,
  worstEmotion: WorstEmotion | null,
  winRate: number,
  plan: PlanAnswers,
): string[] {
  if (closedCount < 1 || worstEmotion === null) return [];
  const plural = closedCount === 1 ? '' : 's';
  let third: string;
  // Below 70 %, compared in whole numbers so that 7 of 10 is not just under it.
  if (plan.followed * 10 < plan.answered * 7) {
    third = `Plan adherence was ${wholePercent(plan)}%. Which trades broke your rules, and why?`;
  } else if (winRate < 0.4) {
    third = 'Win rate was low despite discipline. Was your edge off, or sizing wrong?';
  } else {
    third = 'What one habit from this week should you repeat next week?';
  }
  return [
    `You closed ${closedCount} trade${plural} this week. What pattern do you notice across them?`,
    `Your toughest emotion was ${worstEmotion.name} (${signedSum(worstEmotion.pnl)} P&L). What triggered it?`,
    third,
  ];
}
