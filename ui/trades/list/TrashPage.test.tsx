import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TrashPage } from './TrashPage';
import { renderWithFrame } from '../../test/renderWithFrame';
import { ok, problem, stubService, trade, type Answer, type Reply, type SentRequest } from '../../test/fakeService';

afterEach(() => {
  vi.unstubAllGlobals();
});

function service(restore: Answer = { status: 204 }): SentRequest[] {
  let trash = [
    trade({ id: 'gone-1', symbol: 'BTC/USDT', status: 'open' }),
    trade({ id: 'gone-2', symbol: 'ETH/USDT', status: 'closed', pnl: '5' }),
  ];
  return stubService((request) => {
    if (request.path === '/trades/trash?limit=50') return ok({ data: trash });
    if (request.method === 'POST' && request.path === '/trades/gone-1/restore') {
      if (restore.status < 300) trash = trash.filter((item) => item.id !== 'gone-1');
      return restore;
    }
    return undefined;
  });
}

describe('TrashPage', () => {
  it('sends one restore for a double click and reports it once', async () => {
    service();
    const sent = stubService((request) => {
      if (request.path === '/trades/trash?limit=50') return ok({ data: [trade({ id: 'gone-1', symbol: 'BTC/USDT' })] });
      if (request.method === 'POST')
        return new Promise<Reply>((resolve) => setTimeout(() => resolve({ status: 204 }), 20));
      return undefined;
    });
    renderWithFrame(<TrashPage />);
    const restore = within((await screen.findByText('BTC/USDT')).closest('li') as HTMLElement).getByRole('button', {
      name: 'Restore',
    });
    restore.click();
    restore.click();
    expect(await screen.findByText('Trade restored')).toBeTruthy();
    expect(sent.filter((request) => request.method === 'POST')).toHaveLength(1);
    expect(screen.getAllByText(/Trade restored|Could not restore trade/)).toHaveLength(1);
  });

  it('lists a deleted open trade as open, with Restore as its only action', async () => {
    service();
    renderWithFrame(<TrashPage />);
    const item = (await screen.findByText('BTC/USDT')).closest('li') as HTMLElement;
    expect(within(item).getByText('Binance · Open')).toBeTruthy();
    expect(within(item).getByTitle('Open').className).toContain('status-dot-open');
    expect(
      within(item)
        .getAllByRole('button')
        .map((button) => button.textContent),
    ).toEqual(['Restore']);
  });

  it('restores a trade, reloads the trash without it and tells every screen', async () => {
    const user = userEvent.setup();
    const sent = service();
    const { frame } = renderWithFrame(<TrashPage />);
    const item = (await screen.findByText('BTC/USDT')).closest('li') as HTMLElement;
    await user.click(within(item).getByRole('button', { name: 'Restore' }));
    expect(await screen.findByText('Trade restored')).toBeTruthy();
    // The toast comes with the restore's answer; the list follows once the trash is read again.
    // Loading… also hides BTC/USDT, so wait for the second read to be shown.
    await waitFor(() => expect(sent.filter((request) => request.path.startsWith('/trades/trash'))).toHaveLength(2));
    await waitFor(() => expect(screen.queryByText('Loading…')).toBeNull());
    expect(screen.queryByText('BTC/USDT')).toBeNull();
    expect(screen.getByText('ETH/USDT')).toBeTruthy();
    expect(frame.bumpTrades).toHaveBeenCalledTimes(1);
  });

  it('keeps the list when a restore fails', async () => {
    const user = userEvent.setup();
    service(problem(500, 'Internal error'));
    const { frame } = renderWithFrame(<TrashPage />);
    const item = (await screen.findByText('BTC/USDT')).closest('li') as HTMLElement;
    await user.click(within(item).getByRole('button', { name: 'Restore' }));
    expect(await screen.findByText('Could not restore trade')).toBeTruthy();
    expect(screen.getByText('BTC/USDT')).toBeTruthy();
    expect(frame.bumpTrades).not.toHaveBeenCalled();
  });

  it('shows the empty trash', async () => {
    stubService(() => ok({ data: [] }));
    renderWithFrame(<TrashPage />);
    expect(await screen.findByText('Trash is empty')).toBeTruthy();
    expect(screen.getByText('Deleted trades appear here for 30 days.')).toBeTruthy();
  });
});
