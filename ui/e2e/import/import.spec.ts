import { readFile } from 'node:fs/promises';
import type { Page } from '@playwright/test';
import { splitCsvLine, splitCsvRecords } from '../../trades/csv/csvText';
import { apiCall, expect, test, type Account } from '../support/fixtures';
import type { JournalService } from '../support/service';

type ListedTrade = { symbol: string; side: string; market_type: string; exchange: string; journal?: string | null };
type TradeList = { data: ListedTrade[]; pagination: { has_more: boolean; next_cursor?: string | null } };

/** Every trade of the account, read from the service page after page. */
async function storedTrades(service: JournalService, account: Account): Promise<ListedTrade[]> {
  const trades: ListedTrade[] = [];
  let cursor = '';
  for (;;) {
    const query = `/trades?limit=100${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`;
    const { body } = await apiCall<TradeList>(service, query, { token: account.tokens.access_token });
    trades.push(...body.data);
    if (!body.pagination.has_more || !body.pagination.next_cursor) return trades;
    cursor = body.pagination.next_cursor;
  }
}

async function chooseCsv(page: Page, text: string): Promise<void> {
  await page.goto('/import');
  await page
    .getByLabel('Choose CSV file')
    .setInputFiles({ name: 'trades.csv', mimeType: 'text/csv', buffer: Buffer.from(text) });
  await expect(page.getByRole('heading', { name: 'Map CSV columns' })).toBeVisible();
}

test('a trader imports an exchange export with Pair, Direction, Avg Price, Qty and Time headers', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await chooseCsv(
    page,
    'Pair,Direction,Avg Price,Qty,Time\r\nBTC/USDT,short,65000,0.1,2026-06-01T09:00:00Z\r\nETH/USDT,long,3000.5,2,2026-06-02 10:30\r\n',
  );
  await expect(page.getByText('2 rows ready to import')).toBeVisible();
  await page.getByRole('button', { name: 'Import mapped rows' }).click();

  await expect(page.getByText('Imported 2 trades')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Choose CSV file' })).toBeVisible();
  const trades = await storedTrades(service, account);
  const summary = trades.map(({ symbol, side, market_type, exchange }) => ({ symbol, side, market_type, exchange }));
  expect(summary.sort((a, b) => a.symbol.localeCompare(b.symbol))).toEqual([
    { symbol: 'BTC/USDT', side: 'short', market_type: 'spot', exchange: 'Unknown' },
    { symbol: 'ETH/USDT', side: 'long', market_type: 'spot', exchange: 'Unknown' },
  ]);
});

test('a file with a refused row names it before anything is stored, imports the rest, and again creates nothing', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const symbols = Array.from({ length: 12 }, (_, i) => `R${i + 1}/USDT`);
  const lines = symbols.map((symbol, i) => `${symbol},long,${i === 1 ? -1 : 10 + i},3`);
  const file = ['symbol,side,price,quantity', ...lines].join('\n');
  await chooseCsv(page, file);

  await expect(page.getByText('Row 2 was refused: Price must be greater than 0')).toBeVisible();
  expect(await storedTrades(service, account)).toEqual([]);
  await page.getByRole('button', { name: 'Import mapped rows' }).click();
  await expect(page.getByText('Imported 11 trades')).toBeVisible();
  const firstRun = (await storedTrades(service, account)).map((trade) => trade.symbol);
  expect(firstRun.sort()).toEqual(symbols.filter((symbol) => symbol !== 'R2/USDT').sort());

  await chooseCsv(page, file);
  await expect(page.getByText('Row 2 was refused: Price must be greater than 0')).toBeVisible();
  await page.getByRole('button', { name: 'Import mapped rows' }).click();
  await expect(page.getByText('Imported 0 trades')).toBeVisible();
  expect(await storedTrades(service, account)).toHaveLength(firstRun.length);
});

test('the export writes every trade, far beyond 200, and the file reads back whole', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const count = 230;
  const journal = 'Pre-trade: "breakout", 4H\n\nPost-close: took profit';
  for (let i = 0; i < count; i++) {
    const reply = await apiCall(service, '/trades', {
      method: 'POST',
      token: account.tokens.access_token,
      body: {
        symbol: `C${i}/USDT`,
        side: 'long',
        market_type: 'spot',
        exchange: i === 7 ? 'Kraken, EU' : 'Binance',
        journal: i % 10 === 0 ? journal : undefined,
        legs: [{ leg_type: 'entry', price: '10', quantity: '1', fees: '0', executed_at: '2026-06-01T09:00:00Z' }],
      },
    });
    expect(reply.status).toBe(201);
  }

  await page.goto('/import');
  const tradeCalls: string[] = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (request.method() === 'GET' && path.startsWith('/api/v1/trades')) tradeCalls.push(path);
  });
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Download CSV' }).click();
  const download = await downloading;
  // The whole list comes in one call.
  expect(tradeCalls).toEqual(['/api/v1/trades/export']);
  expect(download.suggestedFilename()).toBe(`keldra-trades-${new Date().toISOString().slice(0, 10)}.csv`);
  await expect(page.getByText(`Exported ${count} trades`)).toBeVisible();

  const text = await readFile((await download.path()) ?? '', 'utf8');
  const { records, unclosedQuote } = splitCsvRecords(text);
  expect(unclosedQuote).toBe(false);
  expect(records[0]).toBe('symbol,side,market_type,exchange,status,pnl,opened_at,closed_at,journal');
  const rows = records.slice(1).map(splitCsvLine);
  expect(rows).toHaveLength(count);
  const stored = await storedTrades(service, account);
  expect(rows.map((cells) => [cells[0], cells[3], cells[8]])).toEqual(
    stored.map((trade) => [trade.symbol, trade.exchange, trade.journal ?? '']),
  );
  expect(rows.filter((cells) => cells[8] === journal)).toHaveLength(count / 10);
});
