import { offDescription } from '../../test/offDescription';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TradesPage } from './TradesPage';
import { renderWithFrame } from '../../test/renderWithFrame';
import { EMOTIONS, leg, ok, problem, stubService, trade, type Reply, type SentRequest } from '../../test/fakeService';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const TRADES = [
  trade({ id: 'open-1', symbol: 'BTC/USDT', status: 'open', pnl: null }),
  trade({ id: 'won-1', symbol: 'ETH/USDT', status: 'closed', pnl: '12.5' }),
  trade({ id: 'void-1', symbol: 'SOL/USDT', status: offDescription('cancelled'), pnl: '-3' }),
];

function service(routes: { remove?: Reply; list?: () => Reply } = {}): SentRequest[] {
  return stubService((request) => {
    if (request.method === 'GET' && request.path.startsWith('/trades?'))
      return routes.list?.() ?? ok({ data: TRADES, pagination: { has_more: false } });
    if (request.method === 'DELETE') return routes.remove ?? { status: 204 };
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.method === 'GET' && request.path === '/trades/open-1')
      return ok({ ...TRADES[0], legs: [leg({ quantity: '2', planned_tp: '120' })] });
    if (request.method === 'POST' && request.path === '/trades/open-1/close') return ok(TRADES[0]);
    return undefined;
  });
}

const routed = () => (
  <MemoryRouter>
    <TradesPage />
  </MemoryRouter>
);

function row(symbol: string): HTMLElement {
  const item = screen.getByText(symbol).closest('li');
  if (!item) throw new Error(`no row for ${symbol}`);
  return item;
}

describe('TradesPage', () => {
  it('lists the first page with each trade’s status, P&L and the actions its status allows', async () => {
    const sent = service();
    renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    expect(screen.getByText('Loading…')).toBeTruthy();
    await screen.findByText('BTC/USDT');
    expect(sent[0]?.path).toBe('/trades?limit=50');

    const open = row('BTC/USDT');
    expect(within(open).getByText('Binance · Open')).toBeTruthy();
    expect(within(open).getByText('—').className).toContain('text-text-secondary');
    expect(within(open).getByRole('button', { name: 'Close' })).toBeTruthy();
    expect(within(row('ETH/USDT')).getByText('+$12.50').className).toContain('text-profit');

    const cancelled = row('SOL/USDT');
    expect(within(cancelled).getByText('Binance · Cancelled')).toBeTruthy();
    expect(within(cancelled).getByTitle('Cancelled').className).toContain('status-dot-closed');
    expect(within(cancelled).queryByRole('button', { name: 'Close' })).toBeNull();
    expect(within(cancelled).getByText('-$3.00').className).toContain('text-loss');
  });

  it('keeps New Trade, Log first trade, Close and Delete disabled while offline', async () => {
    service({ list: () => ok({ data: [], pagination: { has_more: false } }) });
    const { rerenderWith } = renderWithFrame(routed(), { isOnline: false });
    await screen.findByText('No trades yet');
    expect((screen.getByRole('button', { name: 'New Trade' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Log first trade' }) as HTMLButtonElement).disabled).toBe(true);

    service();
    rerenderWith(routed(), { isOnline: false, tradeVersion: 1 });
    await screen.findByText('BTC/USDT');
    expect((within(row('BTC/USDT')).getByRole('button', { name: 'Close' }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(row('BTC/USDT')).getByRole('button', { name: 'Delete' }) as HTMLButtonElement).disabled).toBe(true);
    rerenderWith(routed(), { isOnline: true, tradeVersion: 1 });
    expect((screen.getByRole('button', { name: 'New Trade' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('sends one delete for a double click and reports it once', async () => {
    let answer = (_reply: Reply) => {};
    const sent = stubService((request) => {
      if (request.method === 'GET' && request.path.startsWith('/trades?'))
        return ok({ data: TRADES, pagination: { has_more: false } });
      if (request.method === 'DELETE') return new Promise<Reply>((resolve) => (answer = resolve));
      return undefined;
    });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    renderWithFrame(routed());
    await screen.findByText('ETH/USDT');
    const remove = within(row('ETH/USDT')).getByRole('button', { name: 'Delete' });
    remove.click();
    remove.click();
    answer({ status: 204 });
    expect(await screen.findByText('Trade moved to trash')).toBeTruthy();
    expect(sent.filter((request) => request.method === 'DELETE')).toHaveLength(1);
    expect(screen.getAllByText(/Trade moved to trash|Could not delete trade/)).toHaveLength(1);
  });

  it('sends nothing when the trader declines the confirmation', async () => {
    const user = userEvent.setup();
    const sent = service();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { frame } = renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    await screen.findByText('ETH/USDT');
    await user.click(within(row('ETH/USDT')).getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenCalledWith('Move this trade to trash?');
    expect(sent.filter((request) => request.method === 'DELETE')).toEqual([]);
    expect(frame.bumpTrades).not.toHaveBeenCalled();
  });

  it('moves an accepted trade to the trash, then asks everyone to reload', async () => {
    const user = userEvent.setup();
    const sent = service();
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { frame } = renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    await screen.findByText('ETH/USDT');
    await user.click(within(row('ETH/USDT')).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Trade moved to trash')).toBeTruthy();
    expect(sent.filter((request) => request.method === 'DELETE').map((request) => request.path)).toEqual([
      '/trades/won-1',
    ]);
    expect(frame.bumpTrades).toHaveBeenCalledTimes(1);
  });

  it('keeps the list and says so when the delete fails', async () => {
    const user = userEvent.setup();
    service({ remove: problem(500, 'Internal error') });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { frame } = renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    await screen.findByText('ETH/USDT');
    await user.click(within(row('ETH/USDT')).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Could not delete trade')).toBeTruthy();
    expect(frame.bumpTrades).not.toHaveBeenCalled();
    expect(screen.getByText('ETH/USDT')).toBeTruthy();
  });

  it('closes an open trade through the dialog and reports it', async () => {
    const user = userEvent.setup();
    const sent = service();
    const { frame } = renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    await screen.findByText('BTC/USDT');
    await user.click(within(row('BTC/USDT')).getByRole('button', { name: 'Close' }));
    const dialog = await screen.findByRole('dialog', { name: 'Close BTC/USDT' });
    await waitFor(() => expect((within(dialog).getByLabelText('Quantity') as HTMLInputElement).value).toBe('2'));
    await user.click(within(dialog).getByRole('button', { name: 'Hit TP' }));
    await user.click(within(dialog).getByRole('button', { name: 'Close trade' }));
    expect(await screen.findByText('Trade closed')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(frame.bumpTrades).toHaveBeenCalledTimes(1);
    expect(sent.find((request) => request.path === '/trades/open-1/close')?.body).toMatchObject({
      price: '120',
      quantity: '2',
    });
  });

  it('invites a first trade when the list is empty or cannot be loaded', async () => {
    const user = userEvent.setup();
    service({ list: () => problem(500, 'Internal error') });
    const { frame } = renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    await user.click(await screen.findByRole('button', { name: 'Log first trade' }));
    expect(screen.getByText('No trades yet')).toBeTruthy();
    expect(frame.openNewTrade).toHaveBeenCalledTimes(1);
  });

  it('reloads when the trades change elsewhere, showing Loading… meanwhile', async () => {
    let listed = TRADES;
    service({ list: () => ok({ data: listed, pagination: { has_more: false } }) });
    const { rerenderWith } = renderWithFrame(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
    );
    await screen.findByText('ETH/USDT');
    listed = TRADES.slice(0, 1);
    rerenderWith(
      <MemoryRouter>
        <TradesPage />
      </MemoryRouter>,
      { tradeVersion: 1 },
    );
    expect(screen.getByText('Loading…')).toBeTruthy();
    // The Loading… placeholder also hides ETH/USDT, so wait for the new list itself.
    expect(await screen.findByText('BTC/USDT')).toBeTruthy();
    expect(screen.queryByText('ETH/USDT')).toBeNull();
  });

  describe('filters', () => {
    const TAGS = [{ id: 'tag-retest', name: 'Retest' }];
    const STRATEGIES = [{ id: 'st-breakout', name: 'Breakout' }];

    function filteredService(list: (query: URLSearchParams) => Reply): SentRequest[] {
      return stubService((request) => {
        const url = new URL(request.path, 'http://service');
        if (url.pathname === '/trades') return list(url.searchParams);
        if (url.pathname === '/tags') return ok(TAGS);
        if (url.pathname === '/strategies') return ok(STRATEGIES);
        return undefined;
      });
    }

    function Address() {
      return <output aria-label="address">{useLocation().search}</output>;
    }

    function showAt(address: string) {
      return renderWithFrame(
        <MemoryRouter initialEntries={[address]}>
          <TradesPage />
          <Address />
        </MemoryRouter>,
      );
    }

    const listQueries = (sent: SentRequest[]) =>
      sent
        .map((request) => new URL(request.path, 'http://service'))
        .filter((url) => url.pathname === '/trades')
        .map((url) => url.searchParams);

    it('asks for the filters the address holds and shows each row’s side, opening date and R', async () => {
      const sent = filteredService(() =>
        ok({
          data: [trade({ id: 'a', side: 'sell', status: 'closed', pnl: '30', r_multiple: 1.5 })],
          pagination: { has_more: false },
        }),
      );
      showAt('/trades?status=closed&side=short&q=retest&from=2026-06-01&tag_id=tag-retest&side_note=x');
      await screen.findByText('BTC/USDT');
      const line = row('BTC/USDT');
      expect(within(line).getByText('+1.50R')).toBeTruthy();
      const query = listQueries(sent)[0];
      expect(Object.fromEntries(query ?? [])).toEqual({
        limit: '50',
        status: 'closed',
        side: 'short',
        q: 'retest',
        from: '2026-06-01',
        tag_id: 'tag-retest',
      });
      expect(within(line).getByText('Short')).toBeTruthy();
      expect(within(line).getByText('Jun 28, 2026')).toBeTruthy();
      expect(within(line).getByLabelText('R-multiple +1.50R').className).toContain('text-profit');
      expect((screen.getByLabelText('Status') as HTMLSelectElement).value).toBe('closed');
      expect((screen.getByLabelText('Search') as HTMLInputElement).value).toBe('retest');
      expect(await screen.findByRole('option', { name: 'Retest', selected: true })).toBeTruthy();
    });

    it('keeps every change in the address, says when nothing matches, and clears all filters at once', async () => {
      const user = userEvent.setup();
      const sent = filteredService((query) =>
        ok({ data: query.has('symbol') ? [] : TRADES, pagination: { has_more: false } }),
      );
      showAt('/trades?trade=keep');
      await screen.findByText('ETH/USDT');
      expect(screen.queryByRole('button', { name: 'Clear filters' })).toBeNull();

      await user.selectOptions(
        screen.getByLabelText('Strategy'),
        await screen.findByRole('option', { name: 'Breakout' }),
      );
      await user.type(screen.getByLabelText('Symbol'), 'SOL');
      expect(await screen.findByText('No trades match these filters')).toBeTruthy();
      expect(screen.getByLabelText('address').textContent).toBe('?trade=keep&strategy_id=st-breakout&symbol=SOL');
      expect(Object.fromEntries(listQueries(sent).at(-1) ?? [])).toEqual({
        limit: '50',
        strategy_id: 'st-breakout',
        symbol: 'SOL',
      });

      await user.click(screen.getByRole('button', { name: 'Clear filters' }));
      expect(await screen.findByText('ETH/USDT')).toBeTruthy();
      expect(screen.getByLabelText('address').textContent).toBe('?trade=keep');
      expect(Object.fromEntries(listQueries(sent).at(-1) ?? [])).toEqual({ limit: '50' });
      expect((screen.getByLabelText('Symbol') as HTMLInputElement).value).toBe('');
    });
  });
});
