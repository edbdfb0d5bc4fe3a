import type { Locator, Page } from '@playwright/test';
import { formatRate } from '../../shared/percent';
import { formatSignedMoney } from '../../shared/money';
import { apiCall, expect, signIn, test, type Account } from '../support/fixtures';
import type { JournalService } from '../support/service';

type Summary = { total_pnl: string | null; weekly_pnl: string; win_rate: number; all_trades: number };
type DayRow = { period: string; pnl: number; trades: number };

const HOUR = 3_600_000;

type LegSpec = { price: string; at: string };

/** Records a trade through the service itself, as another device would; without an exit it stays open. */
async function recordTrade(
  service: JournalService,
  account: Account,
  symbol: string,
  entry: LegSpec,
  exit?: LegSpec,
  extra: Record<string, unknown> = {},
): Promise<string> {
  const legs = [{ leg_type: 'entry', price: entry.price, quantity: '1', fees: '0', executed_at: entry.at }];
  if (exit) legs.push({ leg_type: 'exit', price: exit.price, quantity: '1', fees: '0', executed_at: exit.at });
  const reply = await apiCall<{ id: string }>(service, '/trades', {
    method: 'POST',
    token: account.tokens.access_token,
    body: { market_type: 'spot', side: 'long', symbol, exchange: 'Kraken', legs, ...extra },
  });
  expect(reply.status).toBe(201);
  return reply.body.id;
}

async function summaryOf(service: JournalService, account: Account): Promise<Summary> {
  return (await apiCall<Summary>(service, '/analytics/summary', { token: account.tokens.access_token })).body;
}

function tileValue(page: Page, label: string): Locator {
  return page.getByText(label, { exact: true }).locator('xpath=following-sibling::p[1]');
}

/** A row of the journal's timeline: a selectable trade row, announced as a button. */
/** A trade's line in the journal: the row one presses to pick it, with the actions beside it. */
function journalRow(page: Page, symbol: string): Locator {
  const row = page.getByRole('button', { name: new RegExp(symbol.replace('/', '\\/')) });
  return page.getByRole('listitem').filter({ has: row });
}

function hoursAgo(hours: number): string {
  return new Date(Date.now() - hours * HOUR).toISOString();
}

test('a new trader loads the demo trade and sees Total P&L, the curve, the calendar day and the recent trade', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await expect(page.getByRole('heading', { name: 'Welcome to Keldran' })).toBeVisible();
  await expect(page.getByText('No trades yet')).toBeVisible();
  await page.getByRole('button', { name: 'Load demo trade' }).click();
  await expect(page.getByText('Demo trade added')).toBeVisible();

  await expect(tileValue(page, 'Total P&L')).toHaveText('+$140.00');
  await expect(page.getByRole('img', { name: 'Equity curve' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Welcome to Keldran' })).toHaveCount(0);
  const recent = page.getByRole('listitem').filter({ hasText: 'BTC/USDT' });
  await expect(recent).toContainText('+$140.00');

  // The calendar's day is the service's: the day on which it counts the demo trade's close.
  const { body: days } = await apiCall<{ data: DayRow[] }>(service, '/analytics/pnl-breakdown?days=7&group=day', {
    token: account.tokens.access_token,
  });
  const closeDay = days.data[0]?.period ?? '';
  const thisMonth = new Date().toISOString().slice(0, 7);
  test.skip(!closeDay.startsWith(thisMonth), 'the demo trade closed in the previous month');
  const day = page.getByRole('button', { name: `Open ${closeDay}` });
  await expect(day).toHaveText(/\+\$140/);
  await day.click();
  await expect(page).toHaveURL(new RegExp(`/journal\\?date=${closeDay}$`));
  await expect(journalRow(page, 'BTC/USDT')).toBeVisible();
});

test('the dashboard shows what the service sums after trades are recorded and closed in the interface', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await page.getByRole('button', { name: 'Load demo trade' }).click();
  await expect(tileValue(page, 'Total P&L')).toHaveText('+$140.00');
  await recordTrade(service, account, 'ETH/USDT', { price: '2000', at: hoursAgo(5) });

  await page.getByRole('link', { name: 'Journal', exact: true }).click();
  await journalRow(page, 'ETH/USDT').getByRole('button', { name: 'Close' }).click();
  const dialog = page.getByRole('dialog', { name: 'Close ETH/USDT' });
  await expect(dialog.getByLabel('Quantity')).toHaveValue('1');
  await dialog.getByLabel('Exit price').fill('1800');
  await dialog.getByRole('button', { name: 'Close trade' }).click();
  await expect(page.getByText('Trade closed')).toBeVisible();

  await page.getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(tileValue(page, 'Total P&L')).toHaveText('-$60.00');
  const summary = await summaryOf(service, account);
  expect(summary.total_pnl).toBe('-60');
  await expect(tileValue(page, 'Total P&L')).toHaveText(formatSignedMoney(summary.total_pnl).text);
  await expect(tileValue(page, 'Win Rate')).toHaveText(formatRate(summary.win_rate));
  await expect(tileValue(page, 'This Week')).toHaveText(formatSignedMoney(summary.weekly_pnl).text);
  await expect(tileValue(page, 'Trades')).toHaveText(String(summary.all_trades));
});

test('90D and Weekly on the analytics page ask for the matching breakdown', async ({ signedInPage: page }) => {
  const breakdowns: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname.endsWith('/analytics/pnl-breakdown') && url.searchParams.has('days')) breakdowns.push(url.search);
  });
  await page.getByRole('link', { name: 'Analytics', exact: true }).click();
  const card = page.getByRole('region', { name: 'P&L breakdown' });
  await expect(card.getByText('No closed trades in this period')).toBeVisible();
  await card.getByRole('button', { name: '90D' }).click();
  await expect.poll(() => breakdowns.at(-1)).toBe('?days=90&group=day');
  await card.getByRole('button', { name: 'Weekly' }).click();
  await expect.poll(() => breakdowns.at(-1)).toBe('?days=90&group=week');
  await card.getByRole('button', { name: '7D' }).click();
  await expect.poll(() => breakdowns.at(-1)).toBe('?days=7&group=week');
  await card.getByRole('button', { name: '7D' }).click();
  await page.waitForTimeout(300);
  expect(breakdowns).toEqual(['?days=30&group=day', '?days=90&group=day', '?days=90&group=week', '?days=7&group=week']);
});

test.describe('on a machine west of UTC', () => {
  test.use({ timezoneId: 'America/New_York' });

  test("a calendar day opens the journal with that day's trades, in the account's time zone and beyond the last 50 trades", async ({
    page,
    service,
    account,
  }) => {
    const token = account.tokens.access_token;
    expect(
      (await apiCall(service, '/settings', { method: 'PATCH', token, body: { timezone: 'Europe/Istanbul' } })).status,
    ).toBe(200);
    // 22:30 UTC on the 1st is 01:30 on the 2nd in Istanbul.
    const month = new Date().toISOString().slice(0, 7);
    await recordTrade(
      service,
      account,
      'SOL/USDT',
      { price: '100', at: `${month}-01T08:00:00.000Z` },
      { price: '120', at: `${month}-01T22:30:00.000Z` },
    );
    for (let i = 0; i < 55; i++) {
      await recordTrade(
        service,
        account,
        'XRP/USDT',
        { price: '1', at: hoursAgo(1 + i / 60) },
        { price: '1.1', at: hoursAgo(i / 60) },
      );
    }

    await page.goto('/login');
    await page.evaluate((tokens) => {
      localStorage.setItem('keldra_access_token', tokens.access_token);
      localStorage.setItem('keldra_refresh_token', tokens.refresh_token);
    }, account.tokens);
    await page.goto('/analytics');
    const day = page.getByRole('button', { name: `Open ${month}-02` });
    await expect(day).toHaveText(/\+\$20\.00/);
    await expect(page.getByRole('button', { name: `Open ${month}-01` })).toHaveCount(0);
    await day.click();

    await expect(page).toHaveURL(new RegExp(`/journal\\?date=${month}-02$`));
    await expect(page.getByText(/^Trades on /)).toBeVisible();
    await expect(journalRow(page, 'SOL/USDT')).toHaveCount(1);
    // The group and the detail say the 2nd as well, though this machine's clock still shows the 1st.
    const secondOfMonth = new Intl.DateTimeFormat('en', {
      year: 'numeric',
      month: 'short',
      day: 'numeric',
      timeZone: 'UTC',
    });
    const dayLabel = secondOfMonth.format(Date.parse(`${month}-02T00:00:00.000Z`));
    await expect(page.getByRole('region', { name: dayLabel })).toBeVisible();
    await expect(page.locator('dt', { hasText: 'Closed' }).locator('+ dd')).toHaveText(dayLabel);
    await expect(journalRow(page, 'XRP/USDT')).toHaveCount(0);
    await expect(page.getByText('No trades on this day')).toHaveCount(0);

    // The plain timeline holds only the 50 most recent trades, none of them from that day.
    await page.getByRole('button', { name: 'Clear filter' }).click();
    await expect(page).toHaveURL(/\/journal$/);
    await expect(journalRow(page, 'XRP/USDT')).toHaveCount(50);
    await expect(journalRow(page, 'SOL/USDT')).toHaveCount(0);
  });
});

test('the weekly review of three trades closed in the last week', async ({ page, service, account }) => {
  const token = account.tokens.access_token;
  const { body: emotions } = await apiCall<{ id: string; name: string }[] | { data: { id: string; name: string }[] }>(
    service,
    '/emotions',
    { token },
  );
  const list = Array.isArray(emotions) ? emotions : emotions.data;
  const idOf = (name: string) => list.find((emotion) => emotion.name === name)?.id;
  await recordTrade(
    service,
    account,
    'BTC/USDT',
    { price: '100', at: hoursAgo(50) },
    { price: '125', at: hoursAgo(48) },
    {
      followed_plan: true,
      emotion_id: idOf('Calm'),
    },
  );
  await recordTrade(
    service,
    account,
    'ETH/USDT',
    { price: '100', at: hoursAgo(30) },
    { price: '90', at: hoursAgo(26) },
    {
      followed_plan: false,
      emotion_id: idOf('Fear'),
    },
  );
  await recordTrade(service, account, 'SOL/USDT', { price: '100', at: hoursAgo(3) }, { price: '100', at: hoursAgo(2) });
  // Closed eight days ago: outside the window.
  await recordTrade(
    service,
    account,
    'ADA/USDT',
    { price: '100', at: hoursAgo(200) },
    { price: '50', at: hoursAgo(195) },
    {
      emotion_id: idOf('Greed'),
    },
  );

  await page.goto('/login');
  await page.evaluate((tokens) => {
    localStorage.setItem('keldra_access_token', tokens.access_token);
    localStorage.setItem('keldra_refresh_token', tokens.refresh_token);
  }, account.tokens);
  await page.goto('/review');
  await expect(page.getByRole('heading', { name: 'Weekly Review' })).toBeVisible();
  await expect(page.getByText('33.3%')).toBeVisible();
  await expect(page.getByText('3 closed trades')).toBeVisible();
  await expect(page.getByText('50%', { exact: true })).toBeVisible();
  await expect(page.getByText('Fear', { exact: true })).toBeVisible();
  await expect(page.getByText('-10.00 P&L', { exact: true })).toBeVisible();
  await expect(page.getByRole('listitem')).toHaveText([
    'You closed 3 trades this week. What pattern do you notice across them?',
    'Your toughest emotion was Fear (-10.00 P&L). What triggered it?',
    'Plan adherence was 50%. Which trades broke your rules, and why?',
  ]);
});

for (const viewport of [
  { width: 1280, height: 800 },
  { width: 1024, height: 768 },
]) {
  test.describe(`at ${viewport.width} px wide`, () => {
    test.use({ viewport });

    test('a large loss stays on one line in the P&L tiles and in the recent trades, a short figure keeps its size', async ({
      page,
      service,
      account,
    }) => {
      await recordTrade(
        service,
        account,
        'BTC/USDT',
        { price: '1040114.66', at: hoursAgo(3) },
        { price: '100000', at: hoursAgo(2) },
      );
      await signIn(page, account.tokens);
      const total = tileValue(page, 'Total P&L');
      await expect(total).toHaveText('-$940114.66');
      const figures = page.locator('.figure-fit');
      await expect(figures.first()).toBeVisible();
      await page.screenshot({ path: test.info().outputPath('large-figures.png'), fullPage: true });
      // One line: no taller than its line, and no wider than its box.
      for (const figure of await figures.all()) {
        const fits = await figure.evaluate((element) => {
          const style = getComputedStyle(element);
          return (
            element.clientHeight <= parseFloat(style.lineHeight) * 1.2 && element.scrollWidth <= element.clientWidth
          );
        });
        expect(fits, (await figure.textContent()) ?? '').toBe(true);
      }
      const fontSize = (locator: Locator) => locator.evaluate((element) => getComputedStyle(element).fontSize);
      // 1.875rem: the tiles' normal size, kept by the one-digit trade count.
      await expect(tileValue(page, 'Trades')).toHaveText('1');
      expect(await fontSize(tileValue(page, 'Trades'))).toBe('30px');
      expect(parseFloat(await fontSize(total))).toBeLessThan(30);
      const row = page.getByRole('listitem').filter({ hasText: 'BTC/USDT' });
      const amount = row.getByText('-$940114.66');
      await expect(amount).toBeVisible();
      expect(await amount.evaluate((element) => element.getClientRects().length)).toBe(1);
      const symbol = row.getByText('BTC/USDT');
      const [symbolBox, amountBox] = [await symbol.boundingBox(), await amount.boundingBox()];
      expect(symbolBox && symbolBox.width > 0).toBe(true);
      expect(
        symbolBox &&
          amountBox &&
          (symbolBox.x + symbolBox.width <= amountBox.x || symbolBox.y + symbolBox.height <= amountBox.y),
      ).toBe(true);
    });
  });
}
