import type { Locator } from '@playwright/test';
import { expect, test, waitForInterface } from '../support/fixtures';

// What a screen reader is given on each step: names, roles and states, the announcements,
// and every refusal tied to its field (aria-invalid, and the message as its description).

async function expectRefused(field: Locator, message: string): Promise<void> {
  await expect(field).toHaveAttribute('aria-invalid', 'true');
  await expect(field).toHaveAccessibleDescription(message);
  await expect(field).toBeFocused();
}

test('sign-in, a new trade, closing, correcting and settings read well to a screen reader', async ({
  page,
  account,
}) => {
  await page.goto('/login');
  await waitForInterface(page);
  await expect(page.locator('form')).toMatchAriaSnapshot(`
    - textbox "Email"
    - textbox "Password"
    - button "Sign In"
  `);
  await page.getByLabel('Email').pressSequentially(account.email);
  await page.getByLabel('Password').pressSequentially('wrong password');
  await page.keyboard.press('Enter');
  const refusal = page.getByRole('alert');
  await expect(refusal).toBeVisible();
  const refusalText = (await refusal.textContent()) ?? '';
  await expect(page.getByLabel('Password')).toHaveAttribute('aria-invalid', 'true');
  await expect(page.getByLabel('Password')).toHaveAccessibleDescription(refusalText);
  await page.getByLabel('Password').press('ControlOrMeta+A');
  await page.getByLabel('Password').pressSequentially(account.password);
  await page.keyboard.press('Enter');
  await expect(page.getByRole('heading', { level: 1, name: 'Dashboard' })).toBeVisible();

  // The wizard: a dialog named by its title; a refused field says why.
  await page.getByRole('button', { name: 'New Trade' }).first().press('Enter');
  const wizard = page.getByRole('dialog', { name: 'New Trade' });
  await expect(wizard.getByRole('textbox', { name: 'Symbol' })).toBeVisible();
  await wizard.getByLabel('Symbol').press('ControlOrMeta+A');
  await wizard.getByLabel('Symbol').press('Delete');
  await wizard.getByRole('button', { name: 'Next' }).press('Enter');
  await expectRefused(wizard.getByLabel('Symbol'), 'Symbol is required');
  await wizard.getByLabel('Symbol').pressSequentially('SOL/USDT');
  await wizard.getByRole('button', { name: 'Next' }).press('Enter');
  const entry = wizard.getByRole('group', { name: 'Entry #1' });
  await entry.getByLabel('Price').pressSequentially('abc');
  await wizard.getByRole('button', { name: 'Next' }).press('Enter');
  await expectRefused(entry.getByLabel('Price'), 'Valid price required');
  await entry.getByLabel('Price').press('ControlOrMeta+A');
  await entry.getByLabel('Price').pressSequentially('150');
  await entry.getByLabel('Quantity').pressSequentially('2');
  await wizard.getByRole('button', { name: 'Next' }).press('Enter');
  await wizard.getByRole('button', { name: 'Save trade' }).press('Enter');
  // The result is announced in the polite live region.
  await expect(page.getByRole('status').filter({ hasText: 'Trade saved' })).toHaveAttribute('aria-live', 'polite');

  // Closing: the dialog is named for its trade and described by its hint; a refused price says why.
  await page.getByRole('link', { name: 'Trades', exact: true }).press('Enter');
  await page.getByRole('button', { name: 'Close', exact: true }).press('Enter');
  const closing = page.getByRole('dialog', { name: 'Close SOL/USDT' });
  await expect(closing).toHaveAccessibleDescription('Add exit leg and post-close reflection.');
  await closing.getByLabel('Exit price').pressSequentially('0');
  await closing.getByRole('button', { name: 'Close trade' }).press('Enter');
  await expectRefused(closing.getByLabel('Exit price'), 'Valid price required');
  await closing.getByLabel('Exit price').press('ControlOrMeta+A');
  await closing.getByLabel('Exit price').pressSequentially('160');
  await closing.getByRole('button', { name: 'Close trade' }).press('Enter');
  await expect(page.getByRole('status').filter({ hasText: 'Trade closed' })).toBeVisible();

  // Correcting: every leg field is named for its leg; a refused fee says why, on that field.
  await page.getByRole('link', { name: 'Journal', exact: true }).press('Enter');
  await page
    .getByRole('button', { name: /SOL\/USDT/ })
    .first()
    .press('Enter');
  await page.getByRole('button', { name: 'Edit' }).press('Enter');
  await expect(page.getByRole('rowheader', { name: 'Exit #2' })).toBeVisible();
  const fees = page.getByRole('textbox', { name: 'Exit #2: Fees' });
  await fees.press('ControlOrMeta+A');
  await fees.pressSequentially('-1');
  await page.getByRole('button', { name: 'Save', exact: true }).press('Enter');
  await expectRefused(fees, 'Exit #2: Fees must be a number of 0 or more');
  await expect(page.getByRole('button', { name: 'Remove: Exit #2' })).toBeVisible();

  // Settings: a refused capital is tied to its field; the password rule describes the new password.
  await page.getByRole('link', { name: 'Settings', exact: true }).press('Enter');
  const capital = page.getByLabel('Starting Capital');
  await capital.pressSequentially('1 000');
  await capital.press('Enter');
  await expect(capital).toHaveAttribute('aria-invalid', 'true');
  await expect(capital).toHaveAccessibleDescription(/Enter the starting capital as a number of 0 or more/);
  await expect(page.getByLabel('New password')).toHaveAccessibleDescription('At least 8 characters.');
});
