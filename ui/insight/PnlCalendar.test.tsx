import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithFrame } from '../test/renderWithFrame';
import { ok, problem, stubService, type Reply } from '../test/fakeService';
import { PnlCalendar } from './PnlCalendar';

function JournalProbe() {
  return <p>journal at {useLocation().search}</p>;
}

function showCalendar(variant: 'compact' | 'full', currency = 'USDT', language: 'en' | 'tr' = 'en') {
  return renderWithFrame(
    <MemoryRouter initialEntries={['/analytics']}>
      <Routes>
        <Route path="/analytics" element={<PnlCalendar variant={variant} tradeVersion={0} currency={currency} />} />
        <Route path="/journal" element={<JournalProbe />} />
      </Routes>
    </MemoryRouter>,
    {},
    language,
  );
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 0, 15, 12));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('PnlCalendar', () => {
  it('walks back a month and asks for that month, showing the figures of the month finally shown', async () => {
    const sent = stubService((request) =>
      request.path.includes('from=2024-12-01')
        ? ok({ data: [{ period: '2024-12-31', pnl: 30, trades: 2 }] })
        : ok({ data: [{ period: '2025-01-02', pnl: -5, trades: 1 }] }),
    );
    showCalendar('full');
    expect(await screen.findByText('This month: -$5.00')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Previous month' }));
    expect(await screen.findByText('This month: +$30.00')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'December 2024' })).toBeTruthy();
    expect(sent.map((request) => request.path)).toEqual([
      '/analytics/pnl-breakdown?group=day&from=2025-01-01&to=2025-01-31',
      '/analytics/pnl-breakdown?group=day&from=2024-12-01&to=2024-12-31',
    ]);
    expect(screen.queryByRole('button', { name: 'Open 2025-01-02' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Open 2024-12-31' }).title).toBe('2 trades · +$30.00');
  });

  it('drops a reply that arrives after another month was chosen', async () => {
    const replies: Record<string, (reply: Reply) => void> = {};
    stubService((request) => new Promise<Reply>((resolve) => (replies[request.path.slice(-10)] = resolve)));
    showCalendar('full');
    await userEvent.click(screen.getByRole('button', { name: 'Next month' }));
    await waitFor(() => expect(Object.keys(replies)).toEqual(['2025-01-31', '2025-02-28']));
    await act(async () => replies['2025-02-28']?.(ok({ data: [{ period: '2025-02-03', pnl: 7, trades: 1 }] })));
    await act(async () => replies['2025-01-31']?.(ok({ data: [{ period: '2025-01-03', pnl: 99, trades: 1 }] })));
    expect(screen.getByText('This month: +$7.00')).toBeTruthy();
  });

  it('opens the journal on a day with trades; a tinted day without trades is no link', async () => {
    stubService(() =>
      ok({
        data: [
          { period: '2025-01-06', pnl: 0, trades: 2 },
          { period: '2025-01-07', pnl: 12, trades: 0 },
          { period: '2025-01-08', pnl: 1234.56, trades: 1 },
        ],
      }),
    );
    showCalendar('compact', 'TRY');
    const busy = await screen.findByRole('button', { name: 'Open 2025-01-08' });
    expect(busy.textContent).toBe('8+₺1235');
    expect(screen.getByText('This month: +₺1246.56')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Open 2025-01-06' }).textContent).toBe('6₺0');
    expect(screen.queryByRole('button', { name: 'Open 2025-01-07' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Previous month' })).toBeNull();
    fireEvent.click(busy);
    expect(await screen.findByText('journal at ?date=2025-01-08')).toBeTruthy();
  });

  it('shows a neutral zero total and no day links when the load fails', async () => {
    stubService(() => problem(500, 'boom'));
    showCalendar('full');
    expect(await screen.findByText('This month: $0.00')).toBeTruthy();
    expect(screen.queryAllByRole('button', { name: /^Open / })).toHaveLength(0);
  });

  it('writes the title and weekdays in the interface language', async () => {
    stubService(() => ok({ data: [] }));
    showCalendar('full', 'USDT', 'tr');
    expect(await screen.findByRole('heading', { name: 'Ocak 2025' })).toBeTruthy();
    expect(screen.getByText('Pzt')).toBeTruthy();
  });
});
