import type { Page } from '@playwright/test';
import { apiCall, expect, test } from '../support/fixtures';

type Settings = { timezone: string; starting_capital: string | null; monthly_goal_percent: string | null };

async function openSettings(page: Page) {
  await page.getByRole('navigation').getByRole('link', { name: 'Settings' }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'Settings' })).toBeVisible();
}

async function saveIn(page: Page, heading: string, value: string) {
  const field = page.getByRole(heading === 'Timezone' ? 'combobox' : 'textbox', { name: heading });
  await field.fill(value);
  await field.locator('xpath=ancestor::form').getByRole('button', { name: 'Save' }).click();
}

test('time zone, starting capital and monthly goal are saved for the account', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await openSettings(page);
  // A new account's zone comes from the service.
  await expect(page.getByRole('combobox', { name: 'Timezone' })).toHaveValue('UTC');

  await saveIn(page, 'Timezone', 'Europe/Istanbul');
  await expect(page.getByText('Timezone updated')).toBeVisible();
  // A decimal comma is read as the decimal mark; a number the field cannot read is refused there.
  await saveIn(page, 'Starting Capital', '2 500');
  await expect(page.getByRole('alert')).toHaveText(
    'Enter the starting capital as a number of 0 or more, such as 1000 or 1000,50',
  );
  await saveIn(page, 'Starting Capital', '2500,50');
  await expect(page.getByText('Starting capital saved')).toBeVisible();
  // The field shows the amount as the service stored it.
  await expect(page.getByRole('textbox', { name: 'Starting Capital' })).toHaveValue('2500.5');
  await saveIn(page, 'Monthly Goal (%)', '7.5');
  await expect(page.getByText('Monthly goal saved')).toBeVisible();

  const stored = await apiCall<Settings>(service, '/settings', { token: account.tokens.access_token });
  expect(stored.body).toMatchObject({
    timezone: 'Europe/Istanbul',
    starting_capital: '2500.5',
    monthly_goal_percent: '7.5',
  });

  // A zone the service does not know is refused and changes nothing.
  await saveIn(page, 'Timezone', 'Mars/Olympus');
  await expect(page.getByText('Could not update timezone')).toBeVisible();
  const after = await apiCall<Settings>(service, '/settings', { token: account.tokens.access_token });
  expect(after.body.timezone).toBe('Europe/Istanbul');

  // Coming back shows what the service keeps.
  await page.reload();
  await expect(page.getByRole('textbox', { name: 'Monthly Goal (%)' })).toHaveValue('7.5');
  await expect(page.getByRole('combobox', { name: 'Timezone' })).toHaveValue('Europe/Istanbul');
});

test('the password change keeps the session, and the new password signs in', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await openSettings(page);
  const newPassword = 'a brand new passphrase';
  await page.getByLabel('Current password').fill(account.password);
  await page.getByLabel('New password').fill(newPassword);
  await page.getByLabel('Confirm password').fill(newPassword);
  await page.getByRole('button', { name: 'Update password' }).click();
  await expect(page.getByText('Password updated')).toBeVisible();
  await expect(page.getByLabel('Current password')).toHaveValue('');

  // Still signed in: the stored token still opens the account.
  const token = await page.evaluate(() => localStorage.getItem('keldra_access_token'));
  expect((await apiCall(service, '/settings', { token: token ?? '' })).status).toBe(200);

  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill(account.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page.getByRole('alert')).toContainText('Invalid email or password');
  await page.getByLabel('Password').fill(newPassword);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
});

test('a catalog entry is added, and a duplicate in other letters is refused', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await openSettings(page);
  const emotions = page.getByRole('region', { name: 'Emotions' });
  await expect(emotions.getByRole('listitem').first()).toContainText('Calm(system)');

  await emotions.getByRole('textbox', { name: 'Name' }).fill('  Patient  ');
  await emotions.getByRole('button', { name: 'Add' }).click();
  await expect(page.getByText('Item added')).toBeVisible();
  await expect(emotions.getByRole('listitem').last()).toHaveText('Patient');

  await emotions.getByRole('textbox', { name: 'Name' }).fill('PATIENT');
  await emotions.getByRole('textbox', { name: 'Name' }).press('Enter');
  await expect(page.getByText('Could not add item')).toBeVisible();
  await expect(emotions.getByRole('textbox', { name: 'Name' })).toHaveValue('');

  const stored = await apiCall<{ name: string }[]>(service, '/emotions', { token: account.tokens.access_token });
  expect(stored.body.filter((entry) => entry.name.toLowerCase() === 'patient').map((entry) => entry.name)).toEqual([
    'Patient',
  ]);
  await expect(emotions.getByRole('listitem').filter({ hasText: /patient/i })).toHaveCount(1);
});

test('switching to Türkçe redraws the page and the frame at once', async ({ signedInPage: page }) => {
  await openSettings(page);
  await page.getByRole('button', { name: 'Türkçe' }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'Ayarlar' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Şifreyi güncelle' })).toBeVisible();
  await expect(page.getByRole('region', { name: 'Duygular' }).getByText('(sistem)').first()).toBeVisible();
  await expect(page.getByRole('button', { name: 'Türkçe' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByRole('button', { name: 'English' })).toHaveAttribute('aria-pressed', 'false');
  await expect(page.getByRole('navigation').getByRole('link', { name: 'Ayarlar' })).toBeVisible();

  await page.getByRole('button', { name: 'English' }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'Settings' })).toBeVisible();
});
