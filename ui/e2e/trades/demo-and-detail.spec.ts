import { apiCall, expect, test } from '../support/fixtures';

type StoredLeg = {
  id: string;
  leg_type: string;
  price: string;
  quantity: string;
  fees: string;
  planned_sl: string | null;
  planned_tp: string | null;
  executed_at: string;
};
type StoredTrade = {
  id: string;
  symbol: string;
  status: string;
  pnl: string | null;
  emotion_id: string | null;
  title?: string | null;
  legs?: StoredLeg[];
};

const HOUR = 3_600_000;

test('the demo trade loaded from the activation card is stored closed, with "Calm" and its two legs a day apart', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const token = account.tokens.access_token;
  const pressed = Date.now();
  await page.getByRole('button', { name: 'Load demo trade' }).click();
  await expect(page.getByText('Demo trade added')).toBeVisible();

  const { body: list } = await apiCall<{ data: StoredTrade[] }>(service, '/trades?limit=10', { token });
  expect(list.data).toHaveLength(1);
  const { body: demo } = await apiCall<StoredTrade>(service, `/trades/${list.data[0]?.id}`, { token });
  const { body: emotions } = await apiCall<{ id: string; name: string }[]>(service, '/emotions', { token });
  expect(demo).toMatchObject({ symbol: 'BTC/USDT', status: 'closed', pnl: '140', title: 'BTC/USDT · long (demo)' });
  expect(demo.emotion_id).toBe(emotions.find((emotion) => emotion.name === 'Calm')?.id);
  const [entry, exit] = demo.legs ?? [];
  expect([entry?.leg_type, exit?.leg_type]).toEqual(['entry', 'exit']);
  expect(Math.abs(Date.parse(entry?.executed_at ?? '') - (pressed - 48 * HOUR))).toBeLessThan(HOUR);
  expect(Date.parse(exit?.executed_at ?? '') - Date.parse(entry?.executed_at ?? '')).toBe(24 * HOUR);

  await page.getByRole('link', { name: 'Trades', exact: true }).click();
  const line = page.getByRole('listitem').filter({ hasText: 'BTC/USDT' });
  await expect(line.getByText('Binance · Closed')).toBeVisible();
  await expect(line.getByText('+$140.00')).toBeVisible();
});

test('a stop-loss corrected in the detail panel is what the service stores; the other levels stay', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const token = account.tokens.access_token;
  const created = await apiCall<StoredTrade>(service, '/trades', {
    method: 'POST',
    token,
    body: {
      market_type: 'futures',
      side: 'long',
      symbol: 'LINK/USDT',
      exchange: 'Bybit',
      journal: 'Waiting for the retest.',
      legs: [
        {
          leg_type: 'entry',
          price: '100',
          quantity: '3',
          fees: '0',
          planned_sl: '90',
          planned_tp: '130',
          executed_at: new Date(Date.now() - HOUR).toISOString(),
        },
      ],
      futures: { leverage: 5, margin_type: 'cross', funding_fees: '0' },
    },
  });
  expect(created.status).toBe(201);

  await page.getByRole('link', { name: 'Journal', exact: true }).click();
  await page.getByRole('button', { name: /LINK\/USDT/ }).click();
  await expect(page.getByRole('heading', { name: 'LINK/USDT' })).toBeVisible();
  await page.getByRole('button', { name: 'Edit', exact: true }).click();
  await page.getByLabel('Entry #1: SL').fill('95');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.getByText('Journal updated')).toBeVisible();
  await expect(
    page.getByRole('row', { name: /^Entry #1/ }).getByRole('cell', { name: '95', exact: true }),
  ).toBeVisible();

  const { body: stored } = await apiCall<StoredTrade>(service, `/trades/${created.body.id}`, { token });
  expect(
    stored.legs?.map(({ price, quantity, planned_sl, planned_tp }) => ({ price, quantity, planned_sl, planned_tp })),
  ).toEqual([{ price: '100', quantity: '3', planned_sl: '95', planned_tp: '130' }]);
  expect(stored).toMatchObject({ status: 'open', symbol: 'LINK/USDT' });
});

test('a trade corrected to the other side, another symbol and typed fees is stored so, its P&L worked out again', async ({
  signedInPage: page,
  service,
  account,
}) => {
  const token = account.tokens.access_token;
  const entered = new Date(Date.now() - 3 * HOUR).toISOString();
  const exited = new Date(Date.now() - HOUR).toISOString();
  const created = await apiCall<StoredTrade>(service, '/trades', {
    method: 'POST',
    token,
    body: {
      market_type: 'futures',
      side: 'long',
      symbol: 'ADA/USDT',
      exchange: 'Bybit',
      legs: [
        { leg_type: 'entry', price: '100', quantity: '2', fees: '0', executed_at: entered },
        { leg_type: 'exit', price: '90', quantity: '2', fees: '0', executed_at: exited },
      ],
      futures: { leverage: 5, margin_type: 'cross', funding_fees: '0' },
    },
  });
  expect(created.status).toBe(201);
  expect(created.body.pnl).toBe('-20');

  await page.getByRole('link', { name: 'Journal', exact: true }).click();
  await page.getByRole('button', { name: /ADA\/USDT/ }).click();
  await expect(page.getByRole('heading', { name: 'ADA/USDT' })).toBeVisible();
  await page.getByRole('button', { name: 'Edit', exact: true }).click();
  await page.getByLabel('Side').selectOption('short');
  await page.getByLabel('Symbol').fill('DOT/USDT');
  await page.getByLabel('Exit #2: Fees').fill('2,5');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.getByText('Journal updated')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'DOT/USDT' })).toBeVisible();
  await expect(page.getByRole('button', { name: /DOT\/USDT/ }).getByText('+$17.50')).toBeVisible();
  await expect(page.locator('dl').getByText('+$17.50')).toBeVisible();

  const { body: stored } = await apiCall<StoredTrade & { side: string }>(service, `/trades/${created.body.id}`, {
    token,
  });
  expect(stored).toMatchObject({ symbol: 'DOT/USDT', side: 'short', pnl: '17.5' });
  expect(stored.legs?.map((leg) => leg.fees)).toEqual(['0', '2.5']);
});
