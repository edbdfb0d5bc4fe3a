import { describe, expect, it } from 'vitest';
import { computeWeeklyReview, reviewPrompts, type ReviewTrade } from './weeklyReview';

const now = Date.parse('2026-06-28T12:00:00.000Z');
const hoursAgo = (hours: number) => new Date(now - hours * 3_600_000).toISOString();

function trade(overrides: Partial<ReviewTrade> = {}): ReviewTrade {
  return {
    status: 'closed',
    pnl: '10',
    followed_plan: true,
    closed_at: hoursAgo(1),
    emotion_name: 'Calm',
    ...overrides,
  };
}

const review = (trades: ReviewTrade[]) => computeWeeklyReview(trades, { now });

describe('computeWeeklyReview', () => {
  it('reads three trades the way a trader expects', () => {
    const result = review([
      trade({ pnl: '25', followed_plan: true, emotion_name: 'Calm' }),
      trade({ pnl: '-10', followed_plan: false, emotion_name: 'Fear' }),
      trade({ pnl: 0, followed_plan: null, emotion_name: 'Untagged' }),
    ]);
    expect(result).toMatchObject({ closedCount: 3, winningCount: 1, planAdherencePct: 0.5 });
    expect(result.winRate).toBeCloseTo(1 / 3);
    expect(result.worstEmotion).toEqual({ name: 'Fear', pnl: -10 });
    expect(result.prompts).toEqual([
      'You closed 3 trades this week. What pattern do you notice across them?',
      'Your toughest emotion was Fear (-10.00 P&L). What triggered it?',
      'Plan adherence was 50%. Which trades broke your rules, and why?',
    ]);
  });

  it.each([
    ['6 days 23 hours ago', hoursAgo(7 * 24 - 1), 1],
    ['exactly 7 days ago', hoursAgo(7 * 24), 1],
    ['7 days and 1 second ago', new Date(now - 7 * 86_400_000 - 1000).toISOString(), 0],
    ['tomorrow', hoursAgo(-24), 1],
    ['an unreadable time', 'soon', 0],
    ['no time', null, 0],
  ])('a trade closed %s counts %i times', (_name, closedAt, count) => {
    expect(review([trade({ closed_at: closedAt })]).closedCount).toBe(count);
  });

  it('never counts open or cancelled trades', () => {
    expect(review([trade({ status: 'open' }), trade({ status: 'cancelled' })]).closedCount).toBe(0);
  });

  it.each([
    [
      'the lowest sum even when all are gains',
      [
        trade({ pnl: '30', emotion_name: 'Calm' }),
        trade({ pnl: '20', emotion_name: 'Calm' }),
        trade({ pnl: '10', emotion_name: 'Focus' }),
      ],
      { name: 'Focus', pnl: 10 },
    ],
    [
      'the first met among equal sums',
      [trade({ pnl: '5', emotion_name: 'Greed' }), trade({ pnl: '5', emotion_name: 'Calm' })],
      { name: 'Greed', pnl: 5 },
    ],
    [
      'blank names as Untagged',
      [trade({ pnl: '-3', emotion_name: '  ' }), trade({ pnl: '-1', emotion_name: 'Untagged' })],
      { name: 'Untagged', pnl: -4 },
    ],
    [
      'an unreadable P&L as nothing',
      [trade({ pnl: 'n/a', emotion_name: 'Fear' }), trade({ pnl: '2', emotion_name: 'Calm' })],
      { name: 'Fear', pnl: 0 },
    ],
    [
      'a text P&L by its leading number',
      [trade({ pnl: ' -7.5 USDT', emotion_name: 'Fear' })],
      { name: 'Fear', pnl: -7.5 },
    ],
  ])('picks %s', (_name, trades, worst) => {
    expect(review(trades).worstEmotion).toEqual(worst);
  });

  it.each([
    [23, 40, 58],
    [1, 3, 33],
    [2, 3, 67],
    [1, 8, 13],
    [0, 5, 0],
  ])('rounds %d of %d followed plans to %d %%, shown and asked about alike', (followed, answered, percent) => {
    const trades = Array.from({ length: answered }, (_, at) => trade({ followed_plan: at < followed }));
    const result = review(trades);
    expect(result.planAdherencePercent).toBe(percent);
    expect(result.prompts[2]).toBe(`Plan adherence was ${percent}%. Which trades broke your rules, and why?`);
  });

  it('counts an unreadable P&L as no win and a missing one as zero', () => {
    const result = review([trade({ pnl: 'n/a' }), trade({ pnl: null }), trade({ pnl: '1' })]);
    expect(result.winningCount).toBe(1);
  });

  it('gives zeros and no emotion for an empty window', () => {
    expect(review([])).toEqual({
      winRate: 0,
      closedCount: 0,
      winningCount: 0,
      planAdherencePct: 0,
      planAdherencePercent: 0,
      worstEmotion: null,
      prompts: [],
    });
  });
});

describe('reviewPrompts', () => {
  const worst = { name: 'Calm', pnl: 12 };

  it('says "trade" for one trade and shows a gain with its plus', () => {
    const [first, second] = reviewPrompts(1, worst, 1, { followed: 1, answered: 1 });
    expect(first).toBe('You closed 1 trade this week. What pattern do you notice across them?');
    expect(second).toBe('Your toughest emotion was Calm (+12.00 P&L). What triggered it?');
  });

  it.each([
    [0, 4, 1, 'Plan adherence was 0%. Which trades broke your rules, and why?'],
    [139, 200, 1, 'Plan adherence was 70%. Which trades broke your rules, and why?'],
    [4, 5, 0.25, 'Win rate was low despite discipline. Was your edge off, or sizing wrong?'],
    [7, 10, 0.4, 'What one habit from this week should you repeat next week?'],
  ])('%d of %d plans followed at win rate %d ask: %s', (followed, answered, winRate, third) => {
    expect(reviewPrompts(4, worst, winRate, { followed, answered })[2]).toBe(third);
  });

  it('writes a zero sum with a plus', () => {
    expect(reviewPrompts(2, { name: 'Bored', pnl: 0 }, 0.5, { followed: 1, answered: 1 })[1]).toContain('(+0.00 P&L)');
  });
});
