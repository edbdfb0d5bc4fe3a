import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Trade } from '../api/trades';
import { renderWithFrame } from '../test/renderWithFrame';
import { EMOTIONS, ok, problem, stubService, trade } from '../test/fakeService';
import { ReviewPage } from './ReviewPage';

afterEach(() => {
  vi.unstubAllGlobals();
});

const hoursAgo = (hours: number) => new Date(Date.now() - hours * 3_600_000).toISOString();
const closed = (overrides: Partial<Trade>) => trade({ status: 'closed', closed_at: hoursAgo(5), ...overrides });

function serve(trades: Trade[] | 'fail') {
  return stubService((request) => {
    if (request.path.startsWith('/trades?'))
      return trades === 'fail' ? problem(500, 'boom') : ok({ data: trades, pagination: { has_more: false } });
    if (request.path === '/emotions') return ok(EMOTIONS);
    return undefined;
  });
}

function showReview(language: 'en' | 'tr' = 'en') {
  return renderWithFrame(
    <MemoryRouter>
      <ReviewPage />
    </MemoryRouter>,
    {},
    language,
  );
}

describe('ReviewPage', () => {
  it('reviews the week from the trades and the emotion catalog; a removed emotion counts as Untagged', async () => {
    serve([
      closed({ id: 'a', pnl: '25', followed_plan: true, emotion_id: 'emo-calm' }),
      closed({ id: 'b', pnl: '-10', followed_plan: false, emotion_id: 'emo-fear' }),
      closed({ id: 'c', pnl: '-12', followed_plan: null, emotion_id: 'emo-removed' }),
      trade({ id: 'd', status: 'open' }),
    ]);
    showReview();
    expect(await screen.findByText('33.3%')).toBeTruthy();
    expect(screen.getByText('3 closed trades')).toBeTruthy();
    expect(screen.getByText('50%')).toBeTruthy();
    expect(screen.getByText('Untagged')).toBeTruthy();
    expect(screen.getByText('-12.00 P&L')).toBeTruthy();
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      'You closed 3 trades this week. What pattern do you notice across them?',
      'Your toughest emotion was Untagged (-12.00 P&L). What triggered it?',
      'Plan adherence was 50%. Which trades broke your rules, and why?',
    ]);
  });

  it('keeps the prompts in English in Turkish', async () => {
    serve([closed({ pnl: '5', followed_plan: true, emotion_id: 'emo-calm' })]);
    showReview('tr');
    expect(
      await screen.findByText('You closed 1 trade this week. What pattern do you notice across them?'),
    ).toBeTruthy();
  });

  it.each([
    ['no trade closed this week', [closed({ closed_at: hoursAgo(24 * 8) })] as Trade[] | 'fail'],
    ['a failed load', 'fail' as const],
  ])('shows the empty state for %s, with the first trade and the trades list', async (_name, trades) => {
    serve(trades);
    const { frame } = showReview();
    expect(await screen.findByText('No closed trades this week')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'View trades' }).getAttribute('href')).toBe('/trades');
    await userEvent.click(screen.getByRole('button', { name: 'Log first trade' }));
    expect(frame.openNewTrade).toHaveBeenCalledOnce();
  });
});
