import type { Locator, Page } from '@playwright/test';
import { apiCall, expect, test, waitForInterface } from '../support/fixtures';

// The whole road is walked with the keyboard alone: Tab, Shift+Tab, Enter, Space, Escape, the
// arrow keys and typing into the field that has the keyboard. No mouse, no click, no fill.

type Focus = { onBody: boolean; shown: boolean; name: string };

/** Where the keyboard is, and whether that place shows it (a focus ring or an outline). */
function focusOf(page: Page): Promise<Focus> {
  return page.evaluate(async () => {
    const element = document.activeElement;
    if (!(element instanceof HTMLElement) || element === document.body) return { onBody: true, shown: false, name: '' };
    // The ring fades in: the style is read once its transition has ended.
    await Promise.all(
      element
        .getAnimations()
        .filter((animation) => animation instanceof CSSTransition)
        .map((animation) => animation.finished.catch(() => undefined)),
    );
    const style = getComputedStyle(element);
    const ring =
      (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) ||
      (style.boxShadow !== 'none' && style.boxShadow !== '');
    const name =
      element.getAttribute('aria-label') ??
      (element instanceof HTMLInputElement ? element.labels?.[0]?.textContent : null) ??
      element.textContent ??
      '';
    return { onBody: false, shown: ring, name: name.trim() };
  });
}

/** Fails unless the keyboard sits on a control that shows it. */
async function expectVisibleFocus(page: Page, when: string): Promise<void> {
  const focus = await focusOf(page);
  expect(focus.onBody, `the keyboard fell to the page ${when}`).toBe(false);
  expect(focus.shown, `the focus on "${focus.name}" does not show ${when}`).toBe(true);
}

async function hasFocus(target: Locator): Promise<boolean> {
  return target.evaluate((element) => element === document.activeElement).catch(() => false);
}

/** Whether the keyboard is on the page's last (or, backwards, first) control: the next press leaves the page. */
function atEdge(page: Page, key: 'Tab' | 'Shift+Tab'): Promise<boolean> {
  return page.evaluate((backwards) => {
    const controls = [
      ...document.querySelectorAll<HTMLElement>('a[href], button, input, select, textarea, [tabindex]'),
    ].filter(
      (control) => control.tabIndex >= 0 && !control.matches(':disabled') && control.getClientRects().length > 0,
    );
    return document.activeElement === (backwards ? controls[0] : controls.at(-1));
  }, key === 'Shift+Tab');
}

/**
 * Presses Tab (or Shift+Tab) until `target` has the keyboard, checking the focus shows at every
 * stop; past the page's last control the browser takes the keyboard, and the next press brings it back.
 */
async function tabTo(page: Page, target: Locator, key: 'Tab' | 'Shift+Tab' = 'Tab'): Promise<void> {
  await expect(target).toBeVisible();
  for (let presses = 0; presses < 80; presses += 1) {
    if (await hasFocus(target)) return;
    const leaving = await atEdge(page, key);
    await page.keyboard.press(key);
    if (leaving) continue;
    await expectVisibleFocus(page, `after ${key}`);
  }
  throw new Error(`${key} never reached ${target.toString()}`);
}

async function typeInto(page: Page, field: Locator, text: string): Promise<void> {
  await tabTo(page, field);
  await page.keyboard.press('ControlOrMeta+A');
  await page.keyboard.type(text);
}

test('sign-in, a new trade, closing, correcting and settings work with the keyboard alone', async ({
  page,
  service,
  account,
}) => {
  // Five screens walked press by press, each stop checked: longer than one screen's road.
  test.setTimeout(180_000);
  page.on('dialog', (dialog) => void dialog.accept());
  await page.goto('/login');
  await waitForInterface(page);

  // Sign in: the first field has the keyboard at once.
  await expect(page.getByLabel('Email')).toBeFocused();
  await page.keyboard.type(account.email);
  await typeInto(page, page.getByLabel('Password'), account.password);
  await page.keyboard.press('Enter');
  const newTrade = page.getByRole('button', { name: 'New Trade' }).first();
  await expect(page.getByRole('heading', { level: 1, name: 'Dashboard' })).toBeVisible();

  // A new trade: Enter opens the wizard, every step starts at its first field.
  await tabTo(page, newTrade);
  await page.keyboard.press('Enter');
  const wizard = page.getByRole('dialog', { name: 'New Trade' });
  await expect(wizard).toBeVisible();
  await expectVisibleFocus(page, 'when the wizard opens');
  await typeInto(page, wizard.getByLabel('Symbol'), 'SOL/USDT');
  // Escape asks before dropping what was typed; declined, the wizard stays with the text.
  page.removeAllListeners('dialog');
  page.once('dialog', (dialog) => void dialog.dismiss());
  await page.keyboard.press('Escape');
  await expect(wizard.getByLabel('Symbol')).toHaveValue('SOL/USDT');
  page.on('dialog', (dialog) => void dialog.accept());
  await tabTo(page, wizard.getByRole('button', { name: 'Next' }));
  await page.keyboard.press('Enter');
  await expectVisibleFocus(page, 'on the legs step');
  const entry = wizard.getByRole('group', { name: 'Entry #1' });
  // Shift+Tab from the price back to the contract size, then forward again.
  await typeInto(page, entry.getByLabel('Price'), '150');
  await tabTo(page, wizard.getByLabel('Contract size'), 'Shift+Tab');
  await typeInto(page, entry.getByLabel('Quantity'), '2');
  await tabTo(page, wizard.getByRole('button', { name: 'Next' }));
  await page.keyboard.press('Enter');
  await expect(wizard.getByLabel('Title (optional)')).toBeFocused();
  await typeInto(page, wizard.getByLabel('Journal'), 'Range breakout.');
  await tabTo(page, wizard.getByRole('button', { name: 'Save trade' }));
  await page.keyboard.press('Enter');
  await expect(wizard).toBeHidden();
  await expect(page.getByText('Trade saved')).toBeVisible();
  await expectVisibleFocus(page, 'after the wizard closed');

  // Closing: from the trades page, the row's Close opens the dialog at its price.
  await tabTo(page, page.getByRole('link', { name: 'Trades', exact: true }));
  await page.keyboard.press('Enter');
  await expect(page.getByRole('heading', { level: 1, name: 'Trades' })).toBeVisible();
  await tabTo(page, page.getByRole('button', { name: 'Close', exact: true }));
  await page.keyboard.press('Enter');
  const closing = page.getByRole('dialog', { name: 'Close SOL/USDT' });
  await expect(closing.getByLabel('Exit price')).toBeFocused();
  await page.keyboard.type('160');
  // Space presses the plan toggle off and on again.
  await tabTo(page, closing.getByLabel('Followed plan'));
  await page.keyboard.press('Space');
  await expect(closing.getByLabel('Followed plan')).not.toBeChecked();
  await page.keyboard.press('Space');
  await tabTo(page, closing.getByRole('button', { name: 'Close trade' }));
  await page.keyboard.press('Enter');
  await expect(closing).toBeHidden();
  await expect(page.getByText('Trade closed')).toBeVisible();
  await expectVisibleFocus(page, 'after the close dialog closed');

  // Correcting: in the journal, pick the trade, edit its title and a leg's fees, save.
  await tabTo(page, page.getByRole('link', { name: 'Journal', exact: true }));
  await page.keyboard.press('Enter');
  await tabTo(page, page.getByRole('button', { name: /SOL\/USDT/ }).first());
  await page.keyboard.press('Enter');
  await tabTo(page, page.getByRole('button', { name: 'Edit' }));
  await page.keyboard.press('Enter');
  await typeInto(page, page.getByLabel('Title (optional)'), 'Keyboard only');
  await typeInto(page, page.getByLabel('Exit #2: Fees'), '1,5');
  // The arrow keys choose the side in its list.
  await tabTo(page, page.getByLabel('Side'), 'Shift+Tab');
  await page.keyboard.press('ArrowDown');
  await expect(page.getByLabel('Side')).toHaveValue('short');
  await tabTo(page, page.getByRole('button', { name: 'Save', exact: true }));
  await page.keyboard.press('Enter');
  await expect(page.getByText('Journal updated')).toBeVisible();
  await expectVisibleFocus(page, 'after the correction was saved');

  // Settings: a starting capital typed with a decimal comma.
  await tabTo(page, page.getByRole('link', { name: 'Settings', exact: true }));
  await page.keyboard.press('Enter');
  await typeInto(page, page.getByLabel('Starting Capital'), '1000,5');
  await page.keyboard.press('Enter');
  await expect(page.getByText('Starting capital saved')).toBeVisible();
  await expectVisibleFocus(page, 'after saving a setting');

  const { body } = await apiCall<{ data: { id: string }[] }>(service, '/trades', {
    token: account.tokens.access_token,
  });
  const trade = await apiCall<{ title: string; side: string; status: string; legs: { fees: string }[] }>(
    service,
    `/trades/${body.data[0]?.id}`,
    { token: account.tokens.access_token },
  );
  expect(trade.body).toMatchObject({ title: 'Keyboard only', side: 'short', status: 'closed' });
  expect(trade.body.legs[1]?.fees).toBe('1.5');
  const settings = await apiCall<{ starting_capital: string }>(service, '/settings', {
    token: account.tokens.access_token,
  });
  expect(settings.body.starting_capital).toBe('1000.5');
});
