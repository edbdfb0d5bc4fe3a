import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TradeCreateRequest } from '../../api/trades';
import { PageFrameContext } from '../../frame/PageFrameContext';
import { subscribeToToasts, type ToastMessage } from '../../frame/toast';
import { createI18n } from '../../i18n/setup';
import { ImportPage } from '../ImportPage';
import { problem, stubService, type SentRequest } from '../serviceStub';

let toasts: ToastMessage[] = [];
let unsubscribe = () => {};

beforeEach(() => {
  toasts = [];
  unsubscribe = subscribeToToasts((toast) => toasts.push(toast));
});

afterEach(() => {
  unsubscribe();
  vi.unstubAllGlobals();
});

function renderPage({ isOnline = true } = {}) {
  const bumpTrades = vi.fn();
  render(
    <I18nextProvider i18n={createI18n('en')}>
      <PageFrameContext.Provider value={{ openNewTrade: () => {}, tradeVersion: 0, bumpTrades, isOnline }}>
        <ImportPage />
      </PageFrameContext.Provider>
    </I18nextProvider>,
  );
  return { bumpTrades, user: userEvent.setup() };
}

/** A journal service that creates every trade except those whose symbol is BAD/USDT. */
function journalService(): SentRequest[] {
  return stubService((request) => {
    if (request.method !== 'POST' || request.path !== '/trades') return undefined;
    const body = request.body as TradeCreateRequest;
    if (body.symbol === 'BAD/USDT') return problem(422, 'symbol is not listed on this exchange');
    return { status: 201, body: { id: 'new', ...body } };
  });
}

function createdSymbols(sent: SentRequest[]): string[] {
  return sent
    .filter((request) => request.method === 'POST')
    .map((request) => (request.body as TradeCreateRequest).symbol);
}

async function chooseFile(user: ReturnType<typeof userEvent.setup>, text: string) {
  await user.upload(screen.getByLabelText('Choose CSV file'), new File([text], 'trades.csv', { type: 'text/csv' }));
  return screen.findByRole('heading', { name: 'Map CSV columns' });
}

function mapper(): HTMLElement {
  return screen.getByRole('heading', { name: 'Map CSV columns' }).closest('.glass-panel') as HTMLElement;
}

const exchangeFile =
  'Pair,Direction,Avg Price,Qty,Time\nBTC/USDT,short,65000,0.1,2026-06-01T09:00:00Z\nETH/USDT,,3000,2,\n,long,1,1,';

describe('ImportPage', () => {
  it('maps an exchange file by its headers and previews the rows with their defaults', async () => {
    journalService();
    const { user } = renderPage();
    await chooseFile(user, `\uFEFF${exchangeFile}`);

    const selected = (label: string) => (screen.getByLabelText(label) as HTMLSelectElement).value;
    expect(
      ['Symbol *', 'Side', 'Market type', 'Exchange', 'Price *', 'Quantity *', 'Executed at'].map(selected),
    ).toEqual(['Pair', 'Direction', '', '', 'Avg Price', 'Qty', 'Time']);
    expect(screen.getByText('2 rows ready to import')).toBeTruthy();
    expect(screen.getByText('Rows skipped (symbol, price or quantity empty): 1')).toBeTruthy();
    const lines = within(mapper())
      .getAllByRole('row')
      .map((row) => row.textContent);
    expect(lines).toEqual([
      'SymbolSidePriceQuantityExchange',
      'BTC/USDTshort650000.1Unknown',
      'ETH/USDTlong30002Unknown',
    ]);
    expect(screen.queryByRole('button', { name: 'Choose CSV file' })).toBeNull();
  });

  it('recounts when a choice changes and cannot import without a price column', async () => {
    journalService();
    const { user } = renderPage();
    await chooseFile(user, exchangeFile);
    await user.selectOptions(screen.getByLabelText('Price *'), '— skip —');
    expect(screen.getByText('0 rows ready to import')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Import mapped rows' }) as HTMLButtonElement).disabled).toBe(true);
    await user.selectOptions(screen.getByLabelText('Price *'), 'Avg Price');
    expect((screen.getByRole('button', { name: 'Import mapped rows' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('imports every row in file order, then closes the mapper and tells the count', async () => {
    const sent = journalService();
    const { user, bumpTrades } = renderPage();
    await chooseFile(user, exchangeFile);
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));

    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(createdSymbols(sent)).toEqual(['BTC/USDT', 'ETH/USDT']);
    expect(sent[0]?.body).toEqual({
      symbol: 'BTC/USDT',
      side: 'short',
      market_type: 'spot',
      exchange: 'Unknown',
      legs: [{ leg_type: 'entry', price: '65000', quantity: '0.1', fees: '0', executed_at: '2026-06-01T09:00:00Z' }],
    });
    expect(toasts.map((toast) => [toast.message, toast.variant])).toEqual([['Imported 2 trades', 'success']]);
    expect(bumpTrades).toHaveBeenCalledTimes(1);
  });

  it('names a refused row with the service message, and a second press sends only the rows not yet created', async () => {
    const sent = journalService();
    const { user } = renderPage();
    await chooseFile(
      user,
      'symbol,price,quantity,alt\nBTC/USDT,1,1,BTC/USDT\nBAD/USDT,2,2,ADA/USDT\nETH/USDT,3,3,ETH/USDT',
    );
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));

    // Row 3 was already on its way when row 2 was refused; it is created and counted.
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Row 2 was refused: symbol is not listed on this exchange');
    expect(alert.textContent).toContain('Already imported: 2. Importing again continues from row 2.');
    expect(toasts.map((toast) => [toast.message, toast.variant])).toEqual([
      ['Import failed — check CSV format', 'error'],
    ]);
    expect(createdSymbols(sent)).toEqual(['BTC/USDT', 'BAD/USDT', 'ETH/USDT']);

    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await waitFor(() => expect(toasts).toHaveLength(2));
    expect(createdSymbols(sent)).toEqual(['BTC/USDT', 'BAD/USDT', 'ETH/USDT', 'BAD/USDT']);
    expect(screen.getByRole('alert').textContent).toContain('Already imported: 2.');

    // Fixed by mapping the symbol to another column, row 2 goes through and the count covers the whole file.
    await user.selectOptions(screen.getByLabelText('Symbol *'), 'alt');
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(createdSymbols(sent).slice(4)).toEqual(['ADA/USDT']);
    expect(toasts.at(-1)?.message).toBe('Imported 3 trades');
  });

  it('starts afresh after Cancel', async () => {
    const sent = journalService();
    const { user } = renderPage();
    const file = 'symbol,price,quantity\nBTC/USDT,1,1\nBAD/USDT,2,2';
    await chooseFile(user, file);
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await screen.findByRole('alert');

    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await chooseFile(user, file);
    expect(screen.queryByRole('alert')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await screen.findByRole('alert');
    expect(createdSymbols(sent)).toEqual(['BTC/USDT', 'BAD/USDT', 'BTC/USDT', 'BAD/USDT']);
  });

  it('says the service was out of reach when a row could not be sent', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => {
        throw new TypeError('Failed to fetch');
      }),
    );
    const { user } = renderPage();
    await chooseFile(user, 'symbol,price,quantity\nBTC/USDT,1,1');
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Row 1 could not be sent: the journal service is out of reach',
    );
  });

  it.each([
    ['an empty file', '  \n '],
    ['a file of blank lines', '\r\n\r\n'],
  ])('refuses %s and keeps the chooser', async (_case, text) => {
    journalService();
    const { user } = renderPage();
    await user.upload(screen.getByLabelText('Choose CSV file'), new File([text], 'empty.csv', { type: 'text/csv' }));
    await waitFor(() => expect(toasts.map((toast) => toast.message)).toEqual(['Import failed — check CSV format']));
    expect(screen.getByRole('button', { name: 'Choose CSV file' })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Map CSV columns' })).toBeNull();
  });

  it('blocks the import of a file whose quoted cell never closes and names the row', async () => {
    journalService();
    const { user } = renderPage();
    await chooseFile(user, 'symbol,price,quantity\nBTC/USDT,1,1\nETH/USDT,"2,2\nSOL/USDT,3,3');
    expect(screen.getByRole('alert').textContent).toContain('Row 2 opens a quoted cell that is never closed');
    expect((screen.getByRole('button', { name: 'Import mapped rows' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows how far an import and an export have come, out of how many', async () => {
    const never = new Promise<never>(() => {});
    stubService((request) => {
      if (request.path === '/analytics/summary') return { status: 200, body: { total_trades: 0, all_trades: 250 } };
      // Row B and the one export call never answer, so both runs hold still mid-way.
      if (request.method === 'POST')
        return (request.body as TradeCreateRequest).symbol === 'B' ? never : { status: 201, body: {} };
      return never;
    });
    const { user } = renderPage();

    await user.click(screen.getByRole('button', { name: 'Download CSV' }));
    const exporting = await screen.findByRole('progressbar', { name: 'Exporting trades' });
    await waitFor(() => expect(exporting.getAttribute('aria-valuemax')).toBe('250'));
    expect(exporting.getAttribute('aria-valuenow')).toBe('0');
    expect(screen.getByText('0 / 250')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Loading…' }) as HTMLButtonElement).disabled).toBe(true);

    await chooseFile(user, 'symbol,price,quantity\nA,1,1\nB,2,2\nC,3,3');
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    const importing = await screen.findByRole('progressbar', { name: 'Importing trades' });
    // A and C are created beside the held row B, and the count says so.
    await waitFor(() => expect(within(mapper()).getByText('2 / 3')).toBeTruthy());
    expect(importing.getAttribute('aria-valuemax')).toBe('3');
    expect((within(mapper()).getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('disables export and the chooser while offline', () => {
    journalService();
    renderPage({ isOnline: false });
    expect((screen.getByRole('button', { name: 'Download CSV' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Choose CSV file' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('reports a failed export and saves nothing', async () => {
    const sent = stubService(() => problem(500, 'boom'));
    const { user } = renderPage();
    await user.click(screen.getByRole('button', { name: 'Download CSV' }));
    await waitFor(() =>
      expect(toasts.map((toast) => [toast.message, toast.variant])).toEqual([['Export failed', 'error']]),
    );
    expect(sent.filter((request) => request.path.startsWith('/trades')).map((request) => request.path)).toEqual([
      '/trades/export',
    ]);
    expect(screen.getByRole('button', { name: 'Download CSV' })).toBeTruthy();
  });
});
