import type { Page } from '@playwright/test';
import { apiCall, expect, registerAccount, signIn, test } from '../support/fixtures';

async function dashboardText(page: Page): Promise<string> {
  await page.goto('/dashboard');
  const main = page.getByRole('main');
  await expect(main.getByText('Total P&L', { exact: false }).first()).toBeVisible();
  await expect(main.getByText('BTC/USDT').first()).toBeVisible();
  return main.innerText();
}

test('a backup downloaded from one account restores into a new account with the same dashboard', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const token = account.tokens.access_token;
  const tag = await apiCall<{ id: string }>(service, '/tags', { method: 'POST', token, body: { name: 'Kırılım' } });
  // Apart in time: the restored copies get new ids, and only time orders the lists then.
  for (const [day, exit, journal] of [
    ['24', '66500', 'Pre-trade: retest.\nPost-close: "took profit", kept notes'],
    ['26', '64000', 'Stopped out'],
  ] as const) {
    const reply = await apiCall(service, '/trades', {
      method: 'POST',
      token,
      body: {
        market_type: 'futures',
        side: 'long',
        symbol: 'BTC/USDT',
        exchange: 'Binance',
        journal,
        tag_ids: [tag.body.id],
        futures: { leverage: 10, margin_type: 'cross', funding_fees: '0' },
        legs: [
          { leg_type: 'entry', price: '65000', quantity: '0.1', fees: '5', executed_at: `2026-06-${day}T10:00:00Z` },
          { leg_type: 'exit', price: exit, quantity: '0.1', fees: '5', executed_at: `2026-06-${day}T18:00:00Z` },
        ],
      },
    });
    expect(reply.status).toBe(201);
  }
  const original = await dashboardText(page);

  await page.goto('/settings');
  const downloading = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Download backup' }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toBe(`keldran-backup-${new Date().toISOString().slice(0, 10)}.json`);
  const file = (await download.path()) ?? '';

  const other = await registerAccount(service);
  await signIn(page, other.tokens, '/settings');
  await page.getByLabel('Backup file').setInputFiles(file);
  await expect(page.getByText(/ — trades: 2, catalog entries: 1\.$/)).toBeVisible();
  await page.getByRole('button', { name: 'Restore', exact: true }).click();
  await expect(
    page.getByText('Restore finished — trades added: 2, catalog entries added: 1, trades already in the journal: 0.'),
  ).toBeVisible();

  expect(await dashboardText(page)).toBe(original);
  const [mine, theirs] = await Promise.all(
    [token, other.tokens.access_token].map((key) => apiCall(service, '/analytics/summary', { token: key })),
  );
  expect(theirs?.body).toEqual(mine?.body);
});
