import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { ACCESS_TOKEN_KEY, clearTokens } from '../api/tokens';
import { fakeService, type Reply } from '../test/fakeService';
import { findFrame, renderApp } from '../test/renderApp';

const trader = { email: 'ayse@example.com', display_name: 'Ayşe', plan: 'free' };
const session = { status: 201, body: { tokens: { access_token: 'a-1', refresh_token: 'r-1' }, user: trader } };

afterEach(() => {
  vi.unstubAllGlobals();
  clearTokens();
});

function withService(routes: Record<string, Reply>) {
  return fakeService({
    'GET /health': { status: 200, body: {} },
    'GET /auth/me': { status: 200, body: trader },
    ...routes,
  });
}

// Landing in the frame loads the dashboard's code for the first time, slow on a busy machine.
describe('sign-in screen', { timeout: 20_000 }, () => {
  it('focuses the email field first and signs in with Enter, landing on the dashboard', async () => {
    const seen = withService({ 'POST /auth/login': { ...session, status: 200 } });
    const user = userEvent.setup();
    const app = renderApp(['/login']);
    expect(document.activeElement).toBe(screen.getByLabelText('Email'));
    await user.keyboard('  Ayse@Example.COM ');
    await user.type(screen.getByLabelText('Password'), ' secret pw {Enter}');
    await findFrame();
    expect(app.location().pathname).toBe('/dashboard');
    expect(seen.find((request) => request.path === '/auth/login')?.body).toEqual({
      email: 'ayse@example.com',
      password: ' secret pw ',
    });
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('a-1');
  });

  it("registers with a trimmed display name, lower-cased address and this machine's time zone", async () => {
    const machineZone = process.env.TZ;
    process.env.TZ = 'Europe/Istanbul';
    onTestFinished(() => {
      if (machineZone === undefined) delete process.env.TZ;
      else process.env.TZ = machineZone;
    });
    const seen = withService({ 'POST /auth/register': session });
    const user = userEvent.setup();
    const app = renderApp(['/login']);
    await user.click(screen.getByRole('button', { name: 'Sign up' }));
    expect(document.activeElement).toBe(screen.getByLabelText('Display name'));
    await user.type(screen.getByLabelText('Display name'), '  Ayşe  ');
    await user.type(screen.getByLabelText('Email'), 'AYSE@example.com');
    await user.type(screen.getByLabelText('Password'), 'password1');
    await user.click(screen.getByRole('button', { name: 'Sign up' }));
    await findFrame();
    expect(app.location().pathname).toBe('/dashboard');
    expect(seen.find((request) => request.path === '/auth/register')?.body).toEqual({
      email: 'ayse@example.com',
      password: 'password1',
      display_name: 'Ayşe',
      timezone: 'Europe/Istanbul',
    });
  });

  it.each<[string, Reply, string]>([
    [
      'a refusal shows the service message',
      { status: 401, body: { title: 'Unauthorized', detail: 'Invalid email or password' } },
      'Invalid email or password',
    ],
    ['no connection shows the fixed text', 'network-error', 'Request failed'],
    ['a reply without tokens shows the fixed text', { status: 200, body: { user: trader } }, 'Request failed'],
  ])('%s and stays signed out with the entries kept', async (_case, reply, shown) => {
    withService({ 'POST /auth/login': reply });
    const user = userEvent.setup();
    const app = renderApp(['/login']);
    await user.type(screen.getByLabelText('Email'), 'ayse@example.com');
    await user.type(screen.getByLabelText('Password'), 'wrong password');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(app.location().pathname).toBe('/login');
    expect(screen.getByLabelText<HTMLInputElement>('Email').value).toBe('ayse@example.com');
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Sign In' }).disabled).toBe(false);
  });

  it('disables the submit button while the call is in flight', async () => {
    let answer: (reply: Reply) => void = () => undefined;
    withService({});
    fakeService({ 'POST /auth/login': () => new Promise<Reply>((resolve) => (answer = resolve)) });
    const user = userEvent.setup();
    renderApp(['/login']);
    await user.type(screen.getByLabelText('Email'), 'ayse@example.com');
    await user.type(screen.getByLabelText('Password'), 'password1{Enter}');
    await waitFor(() => expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Sign In' }).disabled).toBe(true));
    answer({ status: 401, body: { detail: 'Invalid email or password' } });
    await screen.findByRole('alert');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Sign In' }).disabled).toBe(false);
  });

  it('keeps what was typed and clears the messages when the mode changes', async () => {
    withService({ 'POST /auth/login': { status: 401, body: { detail: 'Invalid email or password' } } });
    const user = userEvent.setup();
    renderApp(['/login']);
    await user.type(screen.getByLabelText('Email'), 'ayse@example.com');
    await user.type(screen.getByLabelText('Password'), 'password1{Enter}');
    await screen.findByRole('alert');
    await user.click(screen.getByRole('button', { name: 'Sign up' }));
    expect(screen.queryByRole('alert')).toBeNull();
    await user.type(screen.getByLabelText('Display name'), 'Ayşe');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    expect(screen.queryByLabelText('Display name')).toBeNull();
    expect(screen.getByLabelText<HTMLInputElement>('Email').value).toBe('ayse@example.com');
    expect(screen.getByLabelText<HTMLInputElement>('Password').value).toBe('password1');
    await user.click(screen.getByRole('button', { name: 'Sign up' }));
    expect(screen.getByLabelText<HTMLInputElement>('Display name').value).toBe('Ayşe');
  });

  it('shows each mode its own fields, button and footer', async () => {
    withService({});
    const user = userEvent.setup();
    renderApp(['/login']);
    expect(screen.getByLabelText('Password').getAttribute('autocomplete')).toBe('current-password');
    expect(screen.getByText("Don't have an account?")).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    expect(
      screen.getByText("Enter your email. With no mail server, you'll go straight to the reset screen."),
    ).toBeTruthy();
    expect(screen.queryByLabelText('Password')).toBeNull();
    expect(screen.getByRole('button', { name: 'Send reset link' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Back to sign in' }));

    await user.click(screen.getByRole('button', { name: 'Sign up' }));
    expect(screen.getByLabelText('Password').getAttribute('autocomplete')).toBe('new-password');
    expect(screen.getByText('Already have an account?')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Forgot password?' })).toBeNull();
  });
});

describe('sign-in screen in Turkish', () => {
  it('draws every text from the Turkish dictionary', async () => {
    withService({});
    const user = userEvent.setup();
    renderApp(['/login'], 'tr');
    expect(screen.getByLabelText('E-posta')).toBeTruthy();
    expect(screen.getByLabelText('Şifre')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Giriş Yap' })).toBeTruthy();
    expect(screen.getByText('Hesabın yok mu?')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Şifremi unuttum' }));
    expect(screen.getByRole('button', { name: 'Sıfırlama bağlantısı gönder' })).toBeTruthy();
  });
});

describe('forgot password', () => {
  it('goes straight to the reset screen with a handed-out token, unchanged through the address', async () => {
    const seen = withService({
      'POST /auth/forgot-password': { status: 200, body: { detail: 'sent', reset_token: 'ab+c/d==' } },
    });
    const user = userEvent.setup();
    const app = renderApp(['/login']);
    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    await user.type(screen.getByLabelText('Email'), ' Ayse@Example.com{Enter}');
    expect(await screen.findByRole('heading', { name: 'Set new password' })).toBeTruthy();
    expect(new URLSearchParams(app.location().search).get('token')).toBe('ab+c/d==');
    expect(seen.find((request) => request.path === '/auth/forgot-password')?.body).toEqual({
      email: 'ayse@example.com',
    });
  });

  it.each<[string, Reply, string]>([
    [
      'without a token shows the info text',
      { status: 200, body: { detail: 'sent' } },
      'If the email exists, a reset link has been sent.',
    ],
    [
      'refused shows the service message',
      { status: 429, body: { detail: 'Too many attempts, try again later' } },
      'Too many attempts, try again later',
    ],
  ])('%s and stays in the forgot mode', async (_case, reply, shown) => {
    withService({ 'POST /auth/forgot-password': reply });
    const user = userEvent.setup();
    const app = renderApp(['/login']);
    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    await user.type(screen.getByLabelText('Email'), 'ayse@example.com{Enter}');
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Send reset link' })).toBeTruthy();
    expect(app.location().pathname).toBe('/login');
  });
});
