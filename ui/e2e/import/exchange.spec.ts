import { readFile } from 'node:fs/promises';
import { apiCall, expect, test } from '../support/fixtures';

type StoredTrade = { id: string; symbol: string; side: string; status: string; journal?: string | null };
type TradeList = { data: StoredTrade[] };

const binanceSpot = new URL('../../trades/importExport/fixtures/binance-spot.csv', import.meta.url);

test('a Binance spot file is imported as trades, and importing it again changes nothing', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const file = { name: 'Binance-Spot-Trade-History.csv', mimeType: 'text/csv', buffer: await readFile(binanceSpot) };
  await page.goto('/import');
  await page.getByLabel('Choose CSV file').setInputFiles(file);

  await expect(page.getByLabel('File format')).toHaveValue('binanceSpot');
  await expect(page.getByText('4 new fills, 0 already in your journal')).toBeVisible();
  await expect(page.getByText('2 trades to create, 0 open trades to continue')).toBeVisible();
  await page.getByRole('button', { name: 'Import fills' }).click();
  await expect(page.getByText('Imported 4 fills into 2 trades')).toBeVisible();

  const list = async () =>
    (await apiCall<TradeList>(service, '/trades?limit=100', { token: account.tokens.access_token })).body.data;
  const trades = await list();
  expect(trades.map(({ symbol, side, status }) => [symbol, side, status]).sort()).toEqual([
    ['BTC/USDT', 'buy', 'closed'],
    ['ETH/BTC', 'buy', 'open'],
  ]);
  expect(trades.find((trade) => trade.symbol === 'ETH/BTC')?.journal).toBe('Fee paid in BNB: 0.000375');

  await page.getByLabel('Choose CSV file').setInputFiles(file);
  await expect(page.getByText('0 new fills, 4 already in your journal')).toBeVisible();
  await page.getByRole('button', { name: 'Import fills' }).click();
  await expect(page.getByText('Nothing new: every fill is already in your journal')).toBeVisible();
  expect(await list()).toHaveLength(2);
});
