import type { Locator, Page } from '@playwright/test';
import { tr } from '../../i18n/tr';
import { apiCall, expect, test, type Account } from '../support/fixtures';
import type { JournalService } from '../support/service';

type StoredLeg = {
  leg_type: string;
  price: string;
  quantity: string;
  planned_sl: string | null;
  planned_tp: string | null;
};
type StoredTrade = {
  id: string;
  symbol: string;
  status: string;
  pnl: string | null;
  journal: string | null;
  legs?: StoredLeg[];
};
type TradeList = { data: StoredTrade[]; pagination: { has_more: boolean; next_cursor?: string | null } };

async function listed(service: JournalService, account: Account, path = '/trades?limit=100'): Promise<StoredTrade[]> {
  const { body } = await apiCall<TradeList>(service, path, { token: account.tokens.access_token });
  return body.data;
}

async function stored(service: JournalService, account: Account, id: string): Promise<StoredTrade> {
  return (await apiCall<StoredTrade>(service, `/trades/${id}`, { token: account.tokens.access_token })).body;
}

/** Records an open long through the service itself, as another screen or device would. */
async function createOpenTrade(
  service: JournalService,
  account: Account,
  symbol: string,
  hoursAgo = 1,
): Promise<StoredTrade> {
  const reply = await apiCall<StoredTrade>(service, '/trades', {
    method: 'POST',
    token: account.tokens.access_token,
    body: {
      market_type: 'spot',
      side: 'buy',
      symbol,
      exchange: 'Kraken',
      legs: [
        {
          leg_type: 'entry',
          price: '10',
          quantity: '1',
          fees: '0',
          executed_at: new Date(Date.now() - hoursAgo * 3_600_000).toISOString(),
        },
      ],
    },
  });
  expect(reply.status).toBe(201);
  return reply.body;
}

function row(page: Page, symbol: string): Locator {
  return page.getByRole('listitem').filter({ has: page.getByText(symbol, { exact: true }) });
}

type LegInput = { price: string; quantity: string; stop?: string; target?: string };

/** Walks the wizard from the sidebar: basics, the legs in order (entries first), then step 3. */
async function fillWizard(page: Page, symbol: string, entry: LegInput, exit?: LegInput): Promise<Locator> {
  await page.getByRole('button', { name: 'New Trade' }).click();
  const wizard = page.getByRole('dialog', { name: 'New Trade' });
  await wizard.getByLabel('Symbol').fill(symbol);
  await wizard.getByRole('button', { name: 'Next' }).click();
  const entryPanel = wizard.getByRole('group', { name: 'Entry #1' });
  await entryPanel.getByLabel('Price').fill(entry.price);
  await entryPanel.getByLabel('Quantity').fill(entry.quantity);
  if (entry.stop) await entryPanel.getByLabel('Stop loss').fill(entry.stop);
  if (entry.target) await entryPanel.getByLabel('Take profit').fill(entry.target);
  if (exit) {
    await wizard.getByRole('button', { name: '+ Add exit' }).click();
    const exitPanel = wizard.getByRole('group', { name: 'Exit #2' });
    await exitPanel.getByLabel('Price').fill(exit.price);
    await exitPanel.getByLabel('Quantity').fill(exit.quantity);
  }
  await wizard.getByRole('button', { name: 'Next' }).click();
  await expect(wizard.getByText('Step 3 of 3 — Journal')).toBeVisible();
  return wizard;
}

test('a futures trade recorded with an entry and an exit is listed closed with the P&L the service computed', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const wizard = await fillWizard(
    page,
    'BTC/USDT',
    { price: '65000', quantity: '0.1' },
    { price: '66500', quantity: '0.1' },
  );
  await wizard.getByRole('button', { name: 'Save trade' }).click();
  await expect(page.getByText('Trade saved')).toBeVisible();
  await expect(wizard).toBeHidden();

  const [trade] = await listed(service, account);
  expect(trade).toMatchObject({ symbol: 'BTC/USDT', status: 'closed', pnl: '150' });

  await page.getByRole('link', { name: 'Trades', exact: true }).click();
  const line = row(page, 'BTC/USDT');
  await expect(line.getByText('Binance · Closed')).toBeVisible();
  await expect(line.getByText('+$150.00')).toBeVisible();
  await expect(line.getByRole('button', { name: 'Close' })).toHaveCount(0);
});

test('an open trade is closed from the trades page with "Hit TP": the exit leg and reflection are stored', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const wizard = await fillWizard(page, 'ETH/USDT', { price: '100', quantity: '2', stop: '90', target: '130' });
  await wizard.getByLabel('Journal').fill('Pre-trade: range breakout.');
  await wizard.getByRole('button', { name: 'Save trade' }).click();
  await expect(wizard).toBeHidden();

  await page.getByRole('link', { name: 'Trades', exact: true }).click();
  await row(page, 'ETH/USDT').getByRole('button', { name: 'Close' }).click();
  const dialog = page.getByRole('dialog', { name: 'Close ETH/USDT' });
  await expect(dialog.getByLabel('Quantity')).toHaveValue('2');
  await dialog.getByRole('button', { name: 'Hit TP' }).click();
  await expect(dialog.getByLabel('Exit price')).toHaveValue('130');
  await expect(dialog.getByText('Profit')).toBeVisible();

  // More than is open: the service refuses and its reason shows in the dialog, which stays.
  await dialog.getByLabel('Quantity').fill('5');
  await dialog.getByRole('button', { name: 'Close trade' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('Quantity must not exceed the open quantity of 2');

  await dialog.getByLabel('Quantity').fill('2');
  await dialog.getByLabel('Post-close reflection').fill('Target reached, plan followed.');
  await dialog.getByRole('button', { name: 'Close trade' }).click();
  await expect(page.getByText('Trade closed')).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(row(page, 'ETH/USDT').getByText('Binance · Closed')).toBeVisible();

  const [listedTrade] = await listed(service, account);
  const trade = await stored(service, account, listedTrade?.id ?? '');
  expect(trade.status).toBe('closed');
  expect(trade.pnl).toBe('60');
  expect(trade.journal).toBe('Pre-trade: range breakout.\n\nTarget reached, plan followed.');
  expect(trade.legs?.map(({ leg_type, price, quantity }) => ({ leg_type, price, quantity }))).toEqual([
    { leg_type: 'entry', price: '100', quantity: '2' },
    { leg_type: 'exit', price: '130', quantity: '2' },
  ]);
});

test('delete asks first: declined sends nothing, accepted moves the trade to the trash, from where it is restored', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await createOpenTrade(service, account, 'DOT/USDT');
  await page.goto('/trades');
  const line = row(page, 'DOT/USDT');
  await expect(line).toBeVisible();

  const deletes: string[] = [];
  page.on('request', (request) => {
    if (request.method() === 'DELETE') deletes.push(request.url());
  });
  const questions: string[] = [];
  page.once('dialog', (dialog) => {
    questions.push(dialog.message());
    void dialog.dismiss();
  });
  await line.getByRole('button', { name: 'Delete' }).click();
  await expect.poll(() => questions).toEqual(['Move this trade to trash?']);
  await expect(line).toBeVisible();
  expect(deletes).toEqual([]);
  expect(await listed(service, account)).toHaveLength(1);

  page.once('dialog', (dialog) => void dialog.accept());
  await line.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByText('Trade moved to trash')).toBeVisible();
  await expect(page.getByText('No trades yet')).toBeVisible();
  expect(deletes).toHaveLength(1);
  expect(await listed(service, account)).toEqual([]);

  await page.getByRole('link', { name: 'Trash', exact: true }).click();
  const deleted = row(page, 'DOT/USDT');
  await expect(deleted.getByText('Kraken · Open')).toBeVisible();
  await deleted.getByRole('button', { name: 'Restore' }).click();
  await expect(page.getByText('Trade restored')).toBeVisible();
  await expect(page.getByText('Trash is empty')).toBeVisible();

  await page.getByRole('link', { name: 'Trades', exact: true }).click();
  await expect(row(page, 'DOT/USDT')).toBeVisible();
  expect((await listed(service, account)).map((trade) => trade.symbol)).toEqual(['DOT/USDT']);
});

test('with 60 trades stored the page lists the newest 50', async ({ signedInPage: page, service, account }) => {
  for (let index = 0; index < 60; index += 1) {
    await createOpenTrade(service, account, `T${String(index).padStart(2, '0')}/USDT`, 60 - index);
  }
  await page.goto('/trades');
  await expect(row(page, 'T59/USDT')).toBeVisible();
  await expect(page.getByRole('main').getByRole('listitem')).toHaveCount(50);
  await expect(row(page, 'T10/USDT')).toBeVisible();
  await expect(row(page, 'T09/USDT')).toHaveCount(0);
});

test('a price the service refuses is explained in the wizard in its own words, and nothing is stored', async ({
  signedInPage: page,
  service,
  account,
}) => {
  // The price has more decimals than are stored: well formed, refused by the service's rule.
  const wizard = await fillWizard(page, 'BTC/USDT', { price: '100,000000001', quantity: '1' });
  await wizard.getByRole('button', { name: 'Save trade' }).click();
  await expect(wizard.getByRole('alert')).toHaveText('Entry #1: price can have at most 8 decimal places');
  await expect(page.getByText('Failed to save trade')).toBeVisible();
  await expect(wizard.getByText('Step 3 of 3 — Journal')).toBeVisible();
  expect(await listed(service, account)).toEqual([]);
});

test.describe('in Turkish', () => {
  test.use({ locale: 'tr-TR' });

  test('a number the field cannot read, and the service’s refusal, are told in Turkish', async ({
    signedInPage: page,
    service,
    account,
  }) => {
    await page.getByRole('button', { name: 'Yeni İşlem' }).click();
    const wizard = page.getByRole('dialog', { name: 'Yeni İşlem' });
    await wizard.getByRole('button', { name: 'İleri' }).click();
    const entry = wizard.getByRole('group', { name: 'Giriş #1' });
    await entry.getByLabel('Fiyat').fill('100abc');
    await entry.getByLabel('Miktar').fill('1');
    await wizard.getByRole('button', { name: 'İleri' }).click();
    await expect(wizard.getByRole('alert')).toHaveText(tr.wizard.errors.leg_price);
    await entry.getByLabel('Fiyat').fill('100,000000001');
    await wizard.getByRole('button', { name: 'İleri' }).click();
    await wizard.getByRole('button', { name: 'İşlemi kaydet' }).click();
    await expect(wizard.getByRole('alert')).toHaveText('Giriş #1: fiyat en fazla 8 ondalık basamak içerebilir');
    await expect(page.getByText('İşlem kaydedilemedi')).toBeVisible();
    expect(await listed(service, account)).toEqual([]);
  });
});
