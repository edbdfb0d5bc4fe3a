import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FillImportReply, FillRequest, ImportedTradeRequest } from '../../api/imports';
import { PageFrameContext } from '../../frame/PageFrameContext';
import { subscribeToToasts, type ToastMessage } from '../../frame/toast';
import type { Language } from '../../i18n/language';
import { createI18n } from '../../i18n/setup';
import { ImportPage } from './ImportPage';
import { ok, problem, stubService, type SentRequest } from '../../test/fakeService';
import binanceFutures from './fixtures/binance-futures.csv?raw';
import binanceSpot from './fixtures/binance-spot.csv?raw';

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

function renderPage({ isOnline = true, language = 'en' as Language } = {}) {
  const bumpTrades = vi.fn();
  render(
    <I18nextProvider i18n={createI18n(language)}>
      <PageFrameContext.Provider value={{ openNewTrade: () => {}, tradeVersion: 0, bumpTrades, isOnline }}>
        <ImportPage />
      </PageFrameContext.Provider>
    </I18nextProvider>,
  );
  return { bumpTrades, user: userEvent.setup() };
}

type ImportBody = { trades: ImportedTradeRequest[]; dry_run: boolean };

/**
 * A journal service that imports trades by their source ids and refuses every trade
 * whose symbol is BAD/USDT, naming it as the service does; `stored` holds what it keeps.
 * Dry runs answer once `previewsHeld` settles, when given.
 */
function journalService(previewsHeld?: Promise<void>): {
  sent: SentRequest[];
  stored: Map<string, ImportedTradeRequest>;
} {
  const stored = new Map<string, ImportedTradeRequest>();
  const sent = stubService((request) => {
    if (request.path === '/settings') return ok({ timezone: 'Europe/Istanbul' });
    if (request.method !== 'POST' || request.path !== '/trades/import') return undefined;
    const { trades, dry_run } = request.body as ImportBody;
    if (dry_run && previewsHeld) return previewsHeld.then(() => reply(trades, dry_run));
    return reply(trades, dry_run);
  });
  function reply(trades: ImportedTradeRequest[], dry_run: boolean) {
    const errors = trades.flatMap((trade, i) => [
      ...(trade.symbol === 'BAD/USDT'
        ? [{ field: `trades[${i}].symbol`, message: 'is not listed on this exchange' }]
        : []),
      ...(Number(trade.legs[0]?.price) > 0
        ? []
        : [{ field: `trades[${i}].legs[0].price`, message: 'must be a number greater than 0' }]),
    ]);
    if (errors.length > 0) return problem(422, `${errors[0]?.field} ${errors[0]?.message}`, errors);
    let created = 0;
    const duplicates: { index: number; trade_id: string }[] = [];
    trades.forEach((trade, index) => {
      if (stored.has(trade.source_id ?? '')) {
        duplicates.push({ index, trade_id: 'stored' });
        return;
      }
      created++;
      if (!dry_run) stored.set(trade.source_id ?? '', trade);
    });
    return { status: dry_run ? 200 : 201, body: { created, trade_ids: [], duplicates } };
  }
  return { sent, stored };
}

function storedSymbols(stored: Map<string, ImportedTradeRequest>): string[] {
  return [...stored.values()].map((trade) => trade.symbol);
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
    const { stored } = journalService();
    const { user, bumpTrades } = renderPage();
    await chooseFile(user, exchangeFile);
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));

    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(storedSymbols(stored)).toEqual(['BTC/USDT', 'ETH/USDT']);
    const [first] = stored.values();
    expect(first).toEqual({
      symbol: 'BTC/USDT',
      side: 'short',
      market_type: 'spot',
      exchange: 'Unknown',
      legs: [{ leg_type: 'entry', price: '65000', quantity: '0.1', fees: '0', executed_at: '2026-06-01T09:00:00Z' }],
      source_id: first?.source_id,
    });
    expect(toasts.map((toast) => [toast.message, toast.variant])).toEqual([['Imported 2 trades', 'success']]);
    expect(bumpTrades).toHaveBeenCalledTimes(1);
  });

  it('names each refused row before anything is stored and imports the others', async () => {
    const { stored } = journalService();
    const { user } = renderPage();
    await chooseFile(user, 'symbol,price,quantity\nBTC/USDT,1,1\nBAD/USDT,2,2\nETH/USDT,3,3');

    expect(await within(mapper()).findByText('Row 2 was refused: symbol is not listed on this exchange')).toBeTruthy();
    expect(stored.size).toBe(0);
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(storedSymbols(stored)).toEqual(['BTC/USDT', 'ETH/USDT']);
    expect(toasts.at(-1)?.message).toBe('Imported 2 trades');
  });

  it('waits for the preview when Import is pressed before it ends, and never sends the rows it refuses', async () => {
    let release = () => undefined as void;
    const { sent, stored } = journalService(new Promise<void>((resolve) => (release = resolve)));
    const { user } = renderPage();
    await chooseFile(user, 'symbol,price,quantity\nBTC/USDT,1,1\nBAD/USDT,2,2\nETH/USDT,3,3');
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    release();
    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(storedSymbols(stored)).toEqual(['BTC/USDT', 'ETH/USDT']);
    const stores = sent.filter((request) => request.path === '/trades/import' && !(request.body as ImportBody).dry_run);
    expect(stores.flatMap((request) => (request.body as ImportBody).trades.map((trade) => trade.symbol))).toEqual([
      'BTC/USDT',
      'ETH/USDT',
    ]);
  });

  it.each<[Language, string, string, string]>([
    ['en', 'Choose CSV file', 'Map CSV columns', 'Row 2 was refused: Price must be greater than 0'],
    ['tr', 'CSV dosyası seç', 'CSV sütunlarını eşle', "2. satır reddedildi: Fiyat 0'dan büyük olmalı"],
  ])('in %s names a refused row with the reason in the trader’s language', async (language, choose, title, text) => {
    journalService();
    const user = renderPage({ language }).user;
    await user.upload(
      screen.getByLabelText(choose),
      new File(['symbol,price,quantity\nBTC/USDT,1,1\nETH/USDT,0,1'], 'trades.csv', { type: 'text/csv' }),
    );
    await screen.findByRole('heading', { name: title });
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it('creates only the new rows when a file is imported again, rows without a time too', async () => {
    const { sent, stored } = journalService();
    const { user } = renderPage();
    await chooseFile(user, 'symbol,price,quantity\nBTC/USDT,1,1\nETH/USDT,3,3');
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await screen.findByRole('button', { name: 'Choose CSV file' });
    await chooseFile(user, 'symbol,price,quantity\nBTC/USDT,1,1\nETH/USDT,3,3\nSOL/USDT,4,4');
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(storedSymbols(stored)).toEqual(['BTC/USDT', 'ETH/USDT', 'SOL/USDT']);
    expect(toasts.at(-1)?.message).toBe('Imported 1 trades');
    const imports = sent.filter((request) => request.path === '/trades/import');
    expect(imports.every((request) => (request.body as ImportBody).trades.length <= 1000)).toBe(true);
  });

  it('starts afresh after Cancel', async () => {
    const { stored } = journalService();
    const { user } = renderPage();
    const file = 'symbol,price,quantity\nBTC/USDT,1,1\nBAD/USDT,2,2';
    await chooseFile(user, file);
    await within(mapper()).findByText('Row 2 was refused: symbol is not listed on this exchange');

    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('heading', { name: 'Map CSV columns' })).toBeNull();
    await chooseFile(user, file);
    await within(mapper()).findByText('Row 2 was refused: symbol is not listed on this exchange');
    expect(stored.size).toBe(0);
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
      // The second batch of the import and the one export call never answer, so both runs hold still mid-way.
      if (request.path === '/trades/import') {
        const { trades, dry_run } = request.body as ImportBody;
        if (!dry_run && trades[0]?.symbol === 'R1001') return never;
        return { status: dry_run ? 200 : 201, body: { created: trades.length, trade_ids: [], duplicates: [] } };
      }
      return never;
    });
    const { user } = renderPage();

    await user.click(screen.getByRole('button', { name: 'Download CSV' }));
    const exporting = await screen.findByRole('progressbar', { name: 'Exporting trades' });
    await waitFor(() => expect(exporting.getAttribute('aria-valuemax')).toBe('250'));
    expect(exporting.getAttribute('aria-valuenow')).toBe('0');
    expect(screen.getByText('0 / 250')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Loading…' }) as HTMLButtonElement).disabled).toBe(true);

    const rows = Array.from({ length: 1500 }, (_, i) => `R${i + 1},1,1`);
    await chooseFile(user, ['symbol,price,quantity', ...rows].join('\n'));
    await user.click(screen.getByRole('button', { name: 'Import mapped rows' }));
    const importing = await screen.findByRole('progressbar', { name: 'Importing trades' });
    await waitFor(() => expect(within(mapper()).getByText('1000 / 1500')).toBeTruthy());
    expect(importing.getAttribute('aria-valuemax')).toBe('1500');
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

type FillsBody = { fills: FillRequest[]; dry_run: boolean };

/** A journal service that keeps fills by their source ids and counts one trade per market. */
function fillService(): { sent: SentRequest[]; stored: Map<string, FillRequest> } {
  const stored = new Map<string, FillRequest>();
  const sent = stubService((request) => {
    if (request.path === '/settings') return ok({ timezone: 'Europe/Istanbul' });
    if (request.method !== 'POST' || request.path !== '/trades/import-fills') return undefined;
    const { fills, dry_run } = request.body as FillsBody;
    const fresh = fills.filter((fill) => !stored.has(fill.source_id));
    if (!dry_run) for (const fill of fresh) stored.set(fill.source_id, fill);
    const markets = new Set(fresh.map((fill) => fill.symbol));
    const reply: FillImportReply = {
      fills_new: fresh.length,
      fills_duplicate: fills.length - fresh.length,
      trades_created: markets.size,
      trades_continued: 0,
      unmatched: fresh.length > 0 ? [{ index: 0, reason: 'no_open_position' }] : [],
      trade_ids: [],
    };
    return { status: dry_run ? 200 : 201, body: reply };
  });
  return { sent, stored };
}

async function chooseExchangeFile(user: ReturnType<typeof userEvent.setup>, text: string) {
  await user.upload(screen.getByLabelText('Choose CSV file'), new File([text], 'export.csv', { type: 'text/csv' }));
  return screen.findByLabelText('File format');
}

describe('ImportPage with an exchange file', () => {
  it('recognises a Binance spot file, previews it and imports its fills once', async () => {
    const { stored } = fillService();
    const { user, bumpTrades } = renderPage();
    const format = await chooseExchangeFile(user, binanceSpot);
    expect((format as HTMLSelectElement).value).toBe('binanceSpot');
    expect(screen.getByText('Recognised from the file: Binance spot trade history')).toBeTruthy();
    expect(screen.queryByLabelText('Times in this file are in')).toBeNull();
    expect(await screen.findByText('4 new fills, 0 already in your journal')).toBeTruthy();
    expect(screen.getByText('2 trades to create, 0 open trades to continue')).toBeTruthy();
    expect(screen.getByText('Row 3 is left out: a spot sell without an open position')).toBeTruthy();
    expect(stored.size).toBe(0);

    await user.click(screen.getByRole('button', { name: 'Import fills' }));
    await screen.findByRole('button', { name: 'Choose CSV file' });
    expect(toasts.map((toast) => toast.message)).toEqual(['Imported 4 fills into 2 trades']);
    expect(bumpTrades).toHaveBeenCalledTimes(1);
    expect([...stored.values()].map((fill) => [fill.side, fill.symbol, fill.quantity, fill.fee_asset])).toEqual([
      ['buy', 'BTC/USDT', '0.00500000', 'BTC'],
      ['buy', 'BTC/USDT', '0.00500000', 'BTC'],
      ['sell', 'BTC/USDT', '0.01000000', 'USDT'],
      ['buy', 'ETH/BTC', '0.50000000', 'BNB'],
    ]);

    await chooseExchangeFile(user, binanceSpot);
    expect(await screen.findByText('0 new fills, 4 already in your journal')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Import fills' }));
    await waitFor(() => expect(toasts.at(-1)?.message).toBe('Nothing new: every fill is already in your journal'));
  });

  it('reads times without a zone in the account zone, or in the one the trader chooses', async () => {
    const { sent } = fillService();
    const { user } = renderPage();
    await chooseExchangeFile(user, binanceFutures);
    const zone = await screen.findByLabelText('Times in this file are in');
    await waitFor(() => expect((zone as HTMLSelectElement).value).toBe('Europe/Istanbul'));
    const times = () => {
      const last = sent.filter((request) => request.path === '/trades/import-fills').at(-1);
      return (last?.body as FillsBody | undefined)?.fills.map((fill) => fill.executed_at);
    };
    await waitFor(() => expect(times()).toEqual(['2026-03-01T07:00:00.000Z', '2026-03-01T09:00:00.000Z']));
    await user.selectOptions(zone, 'UTC');
    await waitFor(() => expect(times()).toEqual(['2026-03-01T10:00:00.000Z', '2026-03-01T12:00:00.000Z']));
  });

  it('lets the trader read the file another way, and names the rows a format cannot read', async () => {
    fillService();
    const { user } = renderPage();
    const format = await chooseExchangeFile(
      user,
      'Date(UTC),Pair,Side,Price,Executed,Amount,Fee\n2026-03-01 10:00:00,BTCUSDT,HOLD,1,1BTC,1USDT,0USDT',
    );
    expect(await screen.findByText('Row 1 was refused: the side must be BUY or SELL')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Import fills' }) as HTMLButtonElement).disabled).toBe(true);
    await user.selectOptions(format, 'okx');
    expect(screen.getByRole('alert').textContent).toBe(
      'This file has no header line of this format. Choose another format.',
    );
    await user.selectOptions(format, 'generic');
    expect(await screen.findByRole('heading', { name: 'Map CSV columns' })).toBeTruthy();
  });
});
