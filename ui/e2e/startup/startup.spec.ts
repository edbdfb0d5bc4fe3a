import type { Page } from '@playwright/test';
import { expect, signIn, test } from '../support/fixtures';

/** Holds the start script back until the returned function is called. */
async function holdStartScript(page: Page): Promise<() => void> {
  let release = () => {};
  const released = new Promise<void>((resolve) => {
    release = resolve;
  });
  await page.route(/\/assets\/index-[\w-]+\.js$/, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

test('the sign-in screen shows before its script has run, and what was typed then signs in', async ({
  page,
  account,
}) => {
  const release = await holdStartScript(page);
  await page.goto('/', { waitUntil: 'commit' });
  await expect(page.getByLabel('Email')).toBeFocused();
  await expect(page).toHaveURL(/\/login$/);
  await page.keyboard.type(account.email);
  await page.keyboard.press('Tab');
  await page.keyboard.type(account.password);
  // Enter before the script has run is held back: the page neither reloads nor signs in.
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByLabel('Email')).toHaveValue(account.email);

  release();
  // As a trader would, press Enter again until the screen answers.
  await expect(async () => {
    await page.getByLabel('Password').press('Enter');
    await expect(page).toHaveURL(/\/dashboard$/, { timeout: 1000 });
  }).toPass();
  await expect(page.getByText(account.displayName, { exact: true })).toBeVisible();
});

test.describe('on a Turkish system', () => {
  test.use({ locale: 'tr-TR' });

  test('the sign-in screen shows in Turkish at once and answers once its script has run', async ({ page }) => {
    const release = await holdStartScript(page);
    await page.goto('/login', { waitUntil: 'commit' });
    await expect(page.getByLabel('E-posta')).toBeFocused();
    await expect(page.getByRole('button', { name: 'Giriş yap' })).toBeVisible();

    release();
    await page.getByRole('button', { name: 'Kayıt ol' }).click();
    await expect(page.getByLabel('Görünen ad')).toBeFocused();
  });
});

test('an English start leaves the Turkish texts unloaded until the switch in settings', async ({ page, account }) => {
  const dictionaryRequests: string[] = [];
  page.on('request', (request) => {
    if (/\/assets\/tr-[\w-]+\.js$/.test(request.url())) dictionaryRequests.push(request.url());
  });
  await signIn(page, account.tokens, '/settings');
  await expect(page.getByRole('heading', { level: 1, name: 'Settings' })).toBeVisible();
  expect(dictionaryRequests).toEqual([]);

  await page.getByRole('button', { name: 'Türkçe' }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'Ayarlar' })).toBeVisible();
  expect(dictionaryRequests).toHaveLength(1);
});
