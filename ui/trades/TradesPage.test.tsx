import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TradesPage } from './TradesPage';
import { renderWithFrame } from './renderWithFrame';
import {
  EMOTIONS,
  leg,
  offDescription,
  ok,
  problem,
  stubService,
  trade,
  type Reply,
  type SentRequest,
} from './serviceStub';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const kTrades = [
  trade({ id: 'open-1', symbol: 'BTC/USDT', status: 'open', pnl: null }),
  trade({ id: 'won-1', symbol: 'ETH/USDT', status: 'closed', pnl: '12.5' }),
  trade({ id: 'void-1', symbol: 'SOL/USDT', status: offDescription('cancelled'), pnl: '-3' }),
];

function service(routes: { remove?: Reply; list?: () => Reply } = {}): SentRequest[] {
  return stubService((request) => {
    if (request.method === 'GET' && request.path.startsWith('/trades?'))
      return routes.list?.() ?? ok({ data: kTrades, pagination: { has_more: false } });
    if (request.method === 'DELETE') return routes.remove ?? { status: 204 };
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.method === 'GET' && request.path === '/trades/open-1')
      return ok({ ...kTrades[0], legs: [leg({ quantity: '2', planned_tp: '120' })] });
    if (request.method === 'POST' && request.path === '/trades/open-1/close') return ok(kTrades[0]);
    return undefined;
  });
}

function row(symbol: string): HTMLElement {
  const item = screen.getByText(symbol).closest('li');
  if (!item) throw new Error(`no row for ${symbol}`);
  return item;
}

describe('TradesPage', () => {
  it('lists the first page with each trade’s status, P&L and the actions its status allows', async () => {
    const sent = service();
    renderWithFrame(<TradesPage />);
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

  it('sends nothing when the trader declines the confirmation', async () => {
    const user = userEvent.setup();
    const sent = service();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { frame } = renderWithFrame(<TradesPage />);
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
    const { frame } = renderWithFrame(<TradesPage />);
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
    const { frame } = renderWithFrame(<TradesPage />);
    await screen.findByText('ETH/USDT');
    await user.click(within(row('ETH/USDT')).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Could not delete trade')).toBeTruthy();
    expect(frame.bumpTrades).not.toHaveBeenCalled();
    expect(screen.getByText('ETH/USDT')).toBeTruthy();
  });

  it('closes an open trade through the dialog and reports it', async () => {
    const user = userEvent.setup();
    const sent = service();
    const { frame } = renderWithFrame(<TradesPage />);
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
    const { frame } = renderWithFrame(<TradesPage />);
    await user.click(await screen.findByRole('button', { name: 'Log first trade' }));
    expect(screen.getByText('No trades yet')).toBeTruthy();
    expect(frame.openNewTrade).toHaveBeenCalledTimes(1);
  });

  it('reloads when the trades change elsewhere, showing Loading… meanwhile', async () => {
    let listed = kTrades;
    service({ list: () => ok({ data: listed, pagination: { has_more: false } }) });
    const { rerenderWith } = renderWithFrame(<TradesPage />);
    await screen.findByText('ETH/USDT');
    listed = kTrades.slice(0, 1);
    rerenderWith(<TradesPage />, { tradeVersion: 1 });
    expect(screen.getByText('Loading…')).toBeTruthy();
    await waitFor(() => expect(screen.queryByText('ETH/USDT')).toBeNull());
    expect(screen.getByText('BTC/USDT')).toBeTruthy();
  });
});
