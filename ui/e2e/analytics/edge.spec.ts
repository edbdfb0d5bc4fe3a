import type { Page } from '@playwright/test';
import { apiCall, expect, signIn, test, type Account } from '../support/fixtures';
import type { JournalService } from '../support/service';

type Leg = { price: string; at: string; sl?: string };

/** Records a closed trade through the service, as another device would. */
async function recordClosed(
  service: JournalService,
  account: Account,
  symbol: string,
  side: 'long' | 'short',
  entry: Leg,
  exit: Leg,
  extra: Record<string, unknown> = {},
): Promise<string> {
  const legs = [
    { leg_type: 'entry', price: entry.price, quantity: '1', fees: '0', executed_at: entry.at, planned_sl: entry.sl },
    { leg_type: 'exit', price: exit.price, quantity: '1', fees: '0', executed_at: exit.at },
  ];
  const reply = await apiCall<{ id: string }>(service, '/trades', {
    method: 'POST',
    token: account.tokens.access_token,
    body: { market_type: 'futures', side, symbol, exchange: 'Binance', legs, ...extra },
  });
  expect(reply.status).toBe(201);
  return reply.body.id;
}

/** Three closed trades a few days back and an open one: enough for every card to have rows. */
async function recordJournal(service: JournalService, account: Account): Promise<void> {
  const token = account.tokens.access_token;
  const strategies = (await apiCall<{ id: string; name: string }[]>(service, '/strategies', { token })).body;
  const tag = (await apiCall<{ id: string }>(service, '/tags', { method: 'POST', token, body: { name: 'Retest' } }))
    .body;
  const day = (daysAgo: number, hour: number) => {
    const at = new Date(Date.now() - daysAgo * 86_400_000);
    at.setUTCHours(hour, 0, 0, 0);
    return at.toISOString();
  };
  await recordClosed(
    service,
    account,
    'BTC/USDT',
    'long',
    { price: '100', at: day(5, 9), sl: '95' },
    { price: '110', at: day(5, 11) },
    {
      strategy_id: strategies[0]?.id,
      tag_ids: [tag.id],
      title: 'Breakout retest',
    },
  );
  await recordClosed(
    service,
    account,
    'ETH/USDT',
    'short',
    { price: '100', at: day(4, 14), sl: '104' },
    { price: '102', at: day(4, 15) },
  );
  await recordClosed(
    service,
    account,
    'SOL/USDT',
    'long',
    { price: '100', at: day(3, 8) },
    { price: '106', at: day(2, 8) },
  );
  const open = await apiCall(service, '/trades', {
    method: 'POST',
    token,
    body: {
      market_type: 'spot',
      side: 'long',
      symbol: 'XRP/USDT',
      exchange: 'Kraken',
      legs: [{ leg_type: 'entry', price: '1', quantity: '10', fees: '0', executed_at: day(1, 10) }],
    },
  });
  expect(open.status).toBe(201);
}

function tradeRow(page: Page, symbol: string) {
  return page.getByRole('listitem').filter({ hasText: symbol });
}

test('a trader narrows the trades page, keeps the filter through a reload, clears it and reads the edge cards', async ({
  page,
  service,
  account,
}) => {
  await recordJournal(service, account);
  await signIn(page, account.tokens, '/trades');
  await expect(tradeRow(page, 'XRP/USDT')).toBeVisible();
  await expect(tradeRow(page, 'BTC/USDT').getByText('+2.00R')).toBeVisible();
  await expect(tradeRow(page, 'ETH/USDT').getByText('Short')).toBeVisible();

  await page.getByLabel('Status').selectOption('closed');
  await page.getByLabel('Search').fill('retest');
  await expect(tradeRow(page, 'BTC/USDT')).toBeVisible();
  await expect(tradeRow(page, 'ETH/USDT')).toHaveCount(0);
  await expect(page).toHaveURL(/status=closed/);
  await expect(page).toHaveURL(/q=retest/);

  await page.reload();
  await expect(page.getByLabel('Search')).toHaveValue('retest');
  await expect(tradeRow(page, 'BTC/USDT')).toBeVisible();
  await expect(tradeRow(page, 'SOL/USDT')).toHaveCount(0);

  await page.getByRole('button', { name: 'Clear filters' }).click();
  await expect(tradeRow(page, 'XRP/USDT')).toBeVisible();
  await expect(page).not.toHaveURL(/status=/);

  await page.getByRole('link', { name: 'Analytics' }).click();
  const performance = page.getByRole('region', { name: 'Performance' });
  // +10, −2 and +6: net 14 over three trades, R of +2 and −0.5.
  await expect(performance.getByText('+$14.00')).toBeVisible();
  await expect(performance.getByText('+0.75R')).toBeVisible();
  await page.getByLabel('Group by').selectOption('symbol');
  await expect(page.getByRole('rowheader', { name: 'BTC/USDT' })).toBeVisible();
  await expect(page.getByRole('rowheader')).toHaveText(['BTC/USDT', 'SOL/USDT', 'ETH/USDT']);
});

// Screenshots of the new cards and the filter bar go with the results, for a look.
for (const scheme of ['light', 'dark'] as const) {
  for (const locale of ['en-GB', 'tr-TR'] as const) {
    test.describe(`${scheme}, ${locale}`, () => {
      test.use({ colorScheme: scheme, locale });

      test('the edge cards and the filter bar read well', async ({ page, service, account }, testInfo) => {
        await recordJournal(service, account);
        await signIn(page, account.tokens, '/analytics');
        await expect(page.getByRole('rowheader').first()).toBeVisible();
        await page.screenshot({ path: testInfo.outputPath(`analytics-${scheme}-${locale}.png`), fullPage: true });
        await page.goto('/trades?status=closed&side=long');
        await expect(page.getByRole('listitem').first()).toBeVisible();
        await page.screenshot({ path: testInfo.outputPath(`trades-${scheme}-${locale}.png`) });
      });
    });
  }
}
