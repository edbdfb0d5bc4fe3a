import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearTokens } from '../api/tokens';
import { fakeService, type Reply } from '../test/fakeService';
import { renderApp } from '../test/renderApp';

afterEach(() => {
  vi.unstubAllGlobals();
  clearTokens();
});

async function submitPasswords(first: string, second: string) {
  const user = userEvent.setup();
  expect(document.activeElement).toBe(screen.getByLabelText('New password'));
  await user.type(screen.getByLabelText('New password'), first);
  await user.type(screen.getByLabelText('Confirm password'), `${second}{Enter}`);
}

describe('reset-password screen', () => {
  it('sets the new password with the token of the link and offers the way back to sign in', async () => {
    const seen = fakeService({ 'POST /auth/reset-password': { status: 204 } });
    renderApp(['/reset-password?token=ab%2Bc%2Fd%3D%3D']);
    await submitPasswords('new password 1', 'new password 1');
    expect(await screen.findByText('Password updated. You can sign in now.')).toBeTruthy();
    expect(seen.map((request) => request.body)).toEqual([{ token: 'ab+c/d==', new_password: 'new password 1' }]);
    expect(screen.getByRole('link', { name: 'Back to sign in' }).getAttribute('href')).toBe('/login');
    expect(screen.queryByLabelText('New password')).toBeNull();
  });

  it.each([
    [
      'without a token reports the link before comparing passwords',
      '/reset-password',
      'one password',
      'another one',
      'Invalid or missing reset link',
    ],
    [
      'with an empty token reports the link',
      '/reset-password?token=',
      'same password',
      'same password',
      'Invalid or missing reset link',
    ],
    [
      'with differing passwords reports the mismatch',
      '/reset-password?token=t1',
      'one password',
      'another one',
      'Passwords do not match',
    ],
  ])('%s and sends nothing', async (_case, address, first, second, shown) => {
    const seen = fakeService({});
    renderApp([address]);
    await submitPasswords(first, second);
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(seen).toEqual([]);
  });

  it.each<[string, Reply, string]>([
    [
      'a refusal shows the service message',
      { status: 400, body: { detail: 'This reset link is invalid or has expired' } },
      'This reset link is invalid or has expired',
    ],
    ['no connection shows the fixed text', 'network-error', 'Could not reset password'],
  ])('%s and keeps the form for another try', async (_case, reply, shown) => {
    const seen = fakeService({ 'POST /auth/reset-password': reply });
    renderApp(['/reset-password?token=t1']);
    await submitPasswords('new password 1', 'new password 1');
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    await userEvent.setup().click(screen.getByRole('button', { name: 'Update password' }));
    await screen.findByRole('alert');
    expect(seen.map((request) => request.body)).toEqual([
      { token: 't1', new_password: 'new password 1' },
      { token: 't1', new_password: 'new password 1' },
    ]);
  });
});
