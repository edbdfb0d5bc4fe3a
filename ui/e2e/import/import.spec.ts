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

test('an import refused at row 2 names the row and, pressed again, creates no duplicate of row 1', async ({
  signedInPage: page,
  service,
  account,
}) => {
  // Row 2 is refused; the rows after it fill the window of creations in flight beside it.
  const symbols = Array.from({ length: 12 }, (_, i) => `R${i + 1}/USDT`);
  const lines = symbols.map((symbol, i) => `${symbol},long,${i === 1 ? -1 : 10 + i},3`);
  await chooseCsv(page, ['symbol,side,price,quantity', ...lines].join('\n'));
  const posted: string[] = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/trades'))
      posted.push((request.postDataJSON() as { symbol: string }).symbol);
  });
  const importButton = page.getByRole('button', { name: 'Import mapped rows' });
  await importButton.click();

  const alert = page.getByRole('alert');
  await expect(alert).toContainText('Row 2 was refused:');
  await expect(page.getByText('Import failed — check CSV format')).toBeVisible();
  const firstRun = (await storedTrades(service, account)).map((trade) => trade.symbol);
  expect(firstRun).toContain('R1/USDT');
  expect(firstRun).not.toContain('R2/USDT');
  expect(new Set(firstRun).size).toBe(firstRun.length);
  await expect(alert).toContainText(`Already imported: ${firstRun.length}. Importing again continues from row 2.`);

  posted.length = 0;
  const refusedAgain = page.waitForResponse((reply) => reply.request().method() === 'POST' && reply.status() === 422);
  await importButton.click();
  await refusedAgain;
  await expect(importButton).toBeEnabled();
  await expect(alert).toContainText('Row 2 was refused:');
  // The second press starts with row 2 and sends none of the rows already created.
  expect(posted[0]).toBe('R2/USDT');
  expect(posted.filter((symbol) => firstRun.includes(symbol))).toEqual([]);
  const secondRun = (await storedTrades(service, account)).map((trade) => trade.symbol);
  expect(secondRun.filter((symbol) => symbol === 'R1/USDT')).toHaveLength(1);
  expect(new Set(secondRun).size).toBe(secondRun.length);
  await expect(alert).toContainText(`Already imported: ${secondRun.length}.`);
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
