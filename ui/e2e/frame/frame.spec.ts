import type { Request } from '@playwright/test';
import { expect, signIn, test } from '../support/fixtures';

const BANNER = 'You are offline — forms are disabled until the connection returns';
const LOST = 'Connection lost — retrying in background';
const RESTORED = 'Connection restored';

test('the sidebar moves between the screens and marks the current one, also with a query', async ({
  signedInPage: page,
}) => {
  const nav = page.getByRole('navigation');
  const visits: [label: string, path: string][] = [
    ['Journal', '/journal'],
    ['Trades', '/trades'],
    ['Analytics', '/analytics'],
    ['Weekly Review', '/review'],
    ['Import', '/import'],
    ['Trash', '/trash'],
    ['Settings', '/settings'],
    ['Dashboard', '/dashboard'],
  ];
  for (const [label, path] of visits) {
    await nav.getByRole('link', { name: label }).click();
    await expect(page).toHaveURL(new RegExp(`${path}$`));
    await expect(page.getByRole('main').getByRole('heading', { level: 1 }).first()).toBeVisible();
    await expect(nav.getByRole('link', { name: label })).toHaveAttribute('aria-current', 'page');
    await expect(nav.locator('.notion-nav-link-active')).toHaveCount(1);
  }
  await page.goto('/journal?date=2026-01-05');
  await expect(nav.getByRole('link', { name: 'Journal' })).toHaveClass(/notion-nav-link-active/);
});

test('stopping the service shows the banner and one lost toast; starting it again one restored toast', async ({
  page,
  service,
  account,
}) => {
  // The page's clock is ours, so 30-second health periods pass at once.
  await page.clock.install();
  await signIn(page, account.tokens);
  const newTrade = page.getByRole('button', { name: 'New Trade' });
  await expect(newTrade).toBeEnabled();
  await expect(page.getByText(BANNER)).toHaveCount(0);

  const nextCheck = async (outcome: 'requestfailed' | 'requestfinished') => {
    const isHealthCheck = (request: Request) => request.url().endsWith('/api/v1/health');
    const check =
      outcome === 'requestfailed'
        ? page.waitForEvent('requestfailed', isHealthCheck)
        : page.waitForEvent('requestfinished', isHealthCheck);
    await page.clock.fastForward(30_000);
    await check;
  };

  await service.stop();
  await nextCheck('requestfailed');
  await expect(page.getByRole('alert')).toHaveText(BANNER);
  await expect(page.getByText(LOST)).toHaveCount(1);
  await expect(newTrade).toBeDisabled();

  // Still down at the next check: the first toast has left and no second one comes.
  await nextCheck('requestfailed');
  await expect(page.getByText(LOST)).toHaveCount(0);
  await expect(page.getByRole('alert')).toHaveText(BANNER);

  await service.start();
  await nextCheck('requestfinished');
  await expect(page.getByText(RESTORED)).toHaveCount(1);
  await expect(page.getByText(LOST)).toHaveCount(0);
  await expect(page.getByText(BANNER)).toHaveCount(0);
  await expect(newTrade).toBeEnabled();

  // Reachable again at the next check: the restored toast has left and nothing new comes.
  await nextCheck('requestfinished');
  await expect(page.getByText(RESTORED)).toHaveCount(0);
  await expect(page.getByText(LOST)).toHaveCount(0);
});
