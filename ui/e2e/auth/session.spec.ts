import { apiCall, expect, registerAccount, test, waitForInterface } from '../support/fixtures';

test('a new trader registers and lands in the frame with the sidebar', async ({ page, service }) => {
  await page.goto('/');
  await waitForInterface(page);
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByLabel('Email')).toBeFocused();
  await page.getByRole('button', { name: 'Sign up' }).click();
  await expect(page.getByLabel('Display name')).toBeFocused();
  await page.getByLabel('Display name').fill('  Ayşe Trader ');
  await page.getByLabel('Email').fill('  Ayse@Example.COM ');
  await page.getByLabel('Password').fill('long enough pw');
  await page.getByLabel('Password').press('Enter');

  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByRole('button', { name: 'Sign out' })).toBeVisible();
  const nav = page.getByRole('navigation');
  for (const label of ['Dashboard', 'Journal', 'Trades', 'Analytics', 'Weekly Review', 'Import', 'Trash', 'Settings']) {
    await expect(nav.getByRole('link', { name: label })).toBeVisible();
  }
  await expect(page.getByText('ayse@example.com')).toBeVisible();
  await expect(page.getByText('Ayşe Trader', { exact: true })).toBeVisible();

  // The stored session is the service's: its token opens the account.
  const token = await page.evaluate(() => localStorage.getItem('keldra_access_token'));
  const me = await apiCall<{ email: string; display_name: string }>(service, '/auth/me', { token: token ?? '' });
  expect(me.body).toMatchObject({ email: 'ayse@example.com', display_name: 'Ayşe Trader' });
});

test('registering an address that is taken shows the service message and keeps the entries', async ({
  page,
  service,
}) => {
  const taken = await registerAccount(service);
  await page.goto('/login');
  await waitForInterface(page);
  await page.getByRole('button', { name: 'Sign up' }).click();
  await page.getByLabel('Display name').fill('Someone Else');
  await page.getByLabel('Email').fill(taken.email.toUpperCase());
  await page.getByLabel('Password').fill('another password');
  await page.getByRole('button', { name: 'Sign up' }).click();
  await expect(page.getByRole('alert')).toHaveText('An account with this email already exists');
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByLabel('Display name')).toHaveValue('Someone Else');
});

test('a trader signs out and signs in again', async ({ signedInPage: page, account }) => {
  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  expect(
    await page.evaluate(() => [
      localStorage.getItem('keldra_access_token'),
      localStorage.getItem('keldra_refresh_token'),
    ]),
  ).toEqual([null, null]);

  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill('not the password');
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page.getByRole('alert')).toHaveText('Invalid email or password');

  await page.getByLabel('Password').fill(account.password);
  await page.getByLabel('Password').press('Enter');
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByText(account.email)).toBeVisible();
});

test('the form check stops a password under 8 characters before anything is sent', async ({ page, account }) => {
  const sent: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/auth/')) sent.push(request.url());
  });
  await page.goto('/login');
  await waitForInterface(page);
  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill('short12');
  await page.getByRole('button', { name: 'Sign In' }).click();
  expect(await page.getByLabel('Password').evaluate((input: HTMLInputElement) => input.validity.tooShort)).toBe(true);
  await expect(page).toHaveURL(/\/login$/);
  expect(sent).toEqual([]);
});

test('forgot password leads to the reset screen, and the new password signs in', async ({ page, service, account }) => {
  await page.goto('/login');
  await waitForInterface(page);
  await page.getByRole('button', { name: 'Forgot password?' }).click();
  await expect(
    page.getByText("Enter your email. With no mail server, you'll go straight to the reset screen."),
  ).toBeVisible();
  await page.getByLabel('Email').fill(account.email);
  await page.getByRole('button', { name: 'Send reset link' }).click();

  await expect(page).toHaveURL(/\/reset-password\?token=/);
  await expect(page.getByRole('heading', { name: 'Set new password' })).toBeVisible();
  await page.getByLabel('New password').fill('brand new secret');
  await page.getByLabel('Confirm password').fill('brand new secreT');
  await page.getByRole('button', { name: 'Update password' }).click();
  await expect(page.getByRole('alert')).toHaveText('Passwords do not match');
  await page.getByLabel('Confirm password').fill('brand new secret');
  await page.getByLabel('Confirm password').press('Enter');
  await expect(page.getByText('Password updated. You can sign in now.')).toBeVisible();

  // The reset ended the old session and the old password.
  expect((await apiCall(service, '/auth/me', { token: account.tokens.access_token })).status).toBe(401);
  const oldPassword = await apiCall(service, '/auth/login', {
    method: 'POST',
    body: { email: account.email, password: account.password },
  });
  expect(oldPassword.status).toBe(401);

  await page.getByRole('link', { name: 'Back to sign in' }).click();
  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill('brand new secret');
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
});

test('a used reset link is refused with the service message', async ({ page, service, account }) => {
  const forgot = await apiCall<{ reset_token: string }>(service, '/auth/forgot-password', {
    method: 'POST',
    body: { email: account.email },
  });
  const token = forgot.body.reset_token;
  expect(
    (
      await apiCall(service, '/auth/reset-password', {
        method: 'POST',
        body: { token, new_password: 'first new secret' },
      })
    ).status,
  ).toBe(204);
  await page.goto(`/reset-password?token=${encodeURIComponent(token)}`);
  await page.getByLabel('New password').fill('second new secret');
  await page.getByLabel('Confirm password').fill('second new secret');
  await page.getByRole('button', { name: 'Update password' }).click();
  await expect(page.getByRole('alert')).toHaveText('This reset link is invalid or has expired');
  await expect(page.getByLabel('New password')).toHaveValue('second new secret');
});

test('a signed-out visit to /trades lands on /login, and signing in leads to the dashboard', async ({
  page,
  account,
}) => {
  await page.goto('/trades');
  await waitForInterface(page);
  await expect(page).toHaveURL(/\/login$/);
  await page.getByLabel('Email').fill(account.email);
  await page.getByLabel('Password').fill(account.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
});

test('a stored session survives a reload, and a revoked one ends at the sign-in screen', async ({
  signedInPage: page,
  service,
  account,
}) => {
  await page.reload();
  await expect(page.getByText(account.email)).toBeVisible();
  expect(
    (await apiCall(service, '/auth/logout', { method: 'POST', token: account.tokens.access_token })).status,
  ).toBeLessThan(300);
  await page.reload();
  await expect(page).toHaveURL(/\/login$/);
  expect(await page.evaluate(() => localStorage.getItem('keldra_access_token'))).toBeNull();
});
