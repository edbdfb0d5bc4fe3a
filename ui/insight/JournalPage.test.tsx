import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import type { Trade } from '../api/trades';
import { renderWithFrame } from '../test/renderWithFrame';
import { TimeZoneProvider } from '../frame/TimeZoneContext';
import { leg, ok, problem, stubService, trade } from '../test/fakeService';
import { JournalPage } from './JournalPage';

afterEach(() => {
  vi.unstubAllGlobals();
});

function AddressProbe() {
  return <p data-testid="address">{useLocation().search}</p>;
}

const onTheDay = trade({
  id: 'sol',
  symbol: 'SOL/USDT',
  status: 'closed',
  pnl: '20',
  closed_at: '2024-09-02T22:30:00.000Z',
});
const later = trade({ id: 'xrp', symbol: 'XRP/USDT', status: 'open', opened_at: '2024-09-10T10:00:00.000Z' });

function serve(byDay: Record<string, Trade[]>, all: Trade[] | null, timezone = 'UTC') {
  return stubService((request) => {
    const url = new URL(request.path, 'http://service');
    if (url.pathname === '/settings') return ok({ timezone });
    if (url.pathname === '/trades' && all === null && url.searchParams.get('date') === null) {
      return problem(500, 'Internal error');
    }
    if (url.pathname === '/trades') {
      const day = url.searchParams.get('date');
      return ok({ data: day === null ? (all ?? []) : (byDay[day] ?? []), pagination: { has_more: false } });
    }
    if (url.pathname.startsWith('/trades/')) {
      const id = url.pathname.slice('/trades/'.length);
      const found = (all ?? []).concat(...Object.values(byDay)).find((item) => item.id === id);
      return found ? ok({ ...found, legs: [leg()] }) : undefined;
    }
    if (url.pathname === '/emotions' || url.pathname === '/tags') return ok([]);
    return undefined;
  });
}

function journalAt(address: string) {
  return (
    <MemoryRouter initialEntries={[address]}>
      <Routes>
        <Route
          path="/journal"
          element={
            <>
              <JournalPage />
              <AddressProbe />
            </>
          }
        />
      </Routes>
    </MemoryRouter>
  );
}

function showJournal(address: string) {
  return renderWithFrame(journalAt(address));
}

const listPaths = (sent: { path: string }[]) => sent.filter((r) => r.path.startsWith('/trades?')).map((r) => r.path);

describe('JournalPage', () => {
  it("asks the service for the day's trades, selects the first and loads its detail", async () => {
    const sent = serve({ '2024-09-03': [onTheDay] }, [later]);
    showJournal('/journal?date=2024-09-03');
    expect(await screen.findByText('Trades on Tuesday, September 3, 2024')).toBeTruthy();
    const row = await screen.findByRole('button', { name: /SOL\/USDT/ });
    await waitFor(() => expect(row.getAttribute('aria-pressed')).toBe('true'));
    expect(screen.queryByRole('button', { name: /XRP\/USDT/ })).toBeNull();
    await waitFor(() => expect(sent.some((request) => request.path === '/trades/sol')).toBe(true));
    expect(listPaths(sent)).toEqual(['/trades?limit=50&date=2024-09-03']);
  });

  it.each(['/journal?date=02-09-2024', '/journal?date=today', '/journal'])(
    '%s shows the whole timeline without a filter',
    async (address) => {
      const sent = serve({}, [later, onTheDay]);
      showJournal(address);
      expect(await screen.findByRole('button', { name: /XRP\/USDT/ })).toBeTruthy();
      expect(screen.queryByText(/^Trades on/)).toBeNull();
      expect(listPaths(sent)).toEqual(['/trades?limit=50']);
    },
  );

  it('says so when the day has no trades and offers the analytics page', async () => {
    serve({}, [later]);
    showJournal('/journal?date=2024-09-04');
    expect(await screen.findByText('No trades on this day')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Analytics' }).getAttribute('href')).toBe('/analytics');
  });

  it('clears the filter in place and keeps the selected trade while it is still shown', async () => {
    const sent = serve({ '2024-09-03': [onTheDay] }, [later, onTheDay]);
    showJournal('/journal?date=2024-09-03');
    await waitFor(() =>
      expect(screen.getByRole('button', { name: /SOL\/USDT/ }).getAttribute('aria-pressed')).toBe('true'),
    );
    await userEvent.click(screen.getByRole('button', { name: 'Clear filter' }));
    expect(await screen.findByRole('button', { name: /XRP\/USDT/ })).toBeTruthy();
    expect(screen.getByTestId('address').textContent).toBe('');
    expect(screen.getByRole('button', { name: /SOL\/USDT/ }).getAttribute('aria-pressed')).toBe('true');
    expect(listPaths(sent)).toEqual(['/trades?limit=50&date=2024-09-03', '/trades?limit=50']);
  });

  it('shows the first trade in full with the list, and loads any other trade picked, afresh after a change', async () => {
    const sent = serve({}, [later, onTheDay]);
    const { rerenderWith } = showJournal('/journal');
    expect(await screen.findByRole('heading', { name: 'XRP/USDT', level: 2 })).toBeTruthy();
    expect(sent.filter((request) => request.path === '/trades/xrp')).toHaveLength(1);

    await userEvent.click(screen.getByRole('button', { name: /SOL\/USDT/ }));
    expect(await screen.findByRole('heading', { name: 'SOL/USDT', level: 2 })).toBeTruthy();
    expect(sent.filter((request) => request.path === '/trades/sol')).toHaveLength(1);

    rerenderWith(journalAt('/journal'), { tradeVersion: 1 });
    await waitFor(() => expect(sent.filter((request) => request.path === '/trades/sol')).toHaveLength(2));
    // The list and the detail each show "Loading…" until their own reload has answered.
    expect((await screen.findByRole('button', { name: /SOL\/USDT/ })).getAttribute('aria-pressed')).toBe('true');
    expect(await screen.findByRole('heading', { name: 'SOL/USDT', level: 2 })).toBeTruthy();
  });

  it('offers the first trade when the journal is empty', async () => {
    serve({}, []);
    const { frame } = showJournal('/journal');
    await userEvent.click(await screen.findByRole('button', { name: 'Log first trade' }));
    expect(frame.openNewTrade).toHaveBeenCalledOnce();
  });

  it('keeps a correction under way while the list and the trade reload unchanged', async () => {
    const sent = serve({}, [later, onTheDay]);
    const { rerenderWith } = showJournal('/journal');
    await userEvent.click(await screen.findByRole('button', { name: /SOL\/USDT/ }));
    expect(await screen.findByRole('heading', { name: 'SOL/USDT', level: 2 })).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Edit' }));
    await userEvent.type(screen.getByLabelText('Journal notes'), 'Half-written');

    rerenderWith(journalAt('/journal'), { tradeVersion: 1 });
    await waitFor(() => expect(sent.filter((request) => request.path === '/trades/sol')).toHaveLength(2));
    const panel = screen.getByRole('heading', { name: 'SOL/USDT', level: 2 }).closest('[aria-busy]');
    await waitFor(() => expect(panel?.getAttribute('aria-busy')).toBe('false'));
    // Let the redraw with the reloaded trade settle before looking.
    await act(async () => {});
    expect((screen.getByLabelText('Journal notes') as HTMLTextAreaElement).value).toBe('Half-written');
  });

  it('shows a failed reload instead of the rows of the day it left', async () => {
    serve({ '2024-09-03': [onTheDay] }, null);
    showJournal('/journal?date=2024-09-03');
    expect(await screen.findByRole('button', { name: /SOL\/USDT/ })).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Clear filter' }));
    expect(await screen.findByText('Could not load the trades. Check the connection and try again.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /SOL\/USDT/ })).toBeNull();
  });

  // Each machine zone puts the close on the other day than the account's zone does.
  it.each([
    ['Europe/Istanbul', 'America/Los_Angeles', 'Sep 3, 2024'],
    ['America/New_York', 'Asia/Tokyo', 'Sep 2, 2024'],
  ])(
    "dates the timeline and the detail in the account's zone (%s), not the machine's (%s)",
    async (zone, machine, label) => {
      const machineZone = process.env.TZ;
      process.env.TZ = machine;
      onTestFinished(() => {
        if (machineZone === undefined) delete process.env.TZ;
        else process.env.TZ = machineZone;
      });
      const late = trade({ id: 'late', symbol: 'ADA/USDT', status: 'closed', closed_at: '2024-09-02T22:30:00.000Z' });
      serve({}, [late], zone);
      renderWithFrame(<TimeZoneProvider online>{journalAt('/journal')}</TimeZoneProvider>);
      expect(await screen.findByRole('region', { name: label })).toBeTruthy();
      const closed = await screen.findByText('Closed', { selector: 'dt' });
      expect(closed.nextElementSibling?.textContent).toBe(label);
    },
  );
});
