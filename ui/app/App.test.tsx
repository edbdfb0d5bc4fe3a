import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, clearTokens, storeTokens } from '../api/tokens';
import { fakeService } from '../test/fakeService';
import { findFrame, renderApp } from '../test/renderApp';

const trader = { email: 'ayse@example.com', display_name: 'Ayşe', plan: 'free' };

function signedIn() {
  storeTokens({ access_token: 'access-1', refresh_token: 'refresh-1' });
  return fakeService({
    'GET /auth/me': { status: 200, body: trader },
    'GET /health': { status: 200, body: { status: 'ok' } },
  });
}

afterEach(() => {
  vi.unstubAllGlobals();
  clearTokens();
});

describe('routes for a signed-out visitor', () => {
  it.each(['/', '/nowhere', '/trades', '/settings', '/journal?date=2026-01-05'])(
    '%s leads to the sign-in screen',
    async (path) => {
      fakeService({});
      const app = renderApp([path]);
      expect(await screen.findByRole('button', { name: 'Sign In' })).toBeTruthy();
      expect(app.location().pathname).toBe('/login');
    },
  );

  it('keeps no history entry for the redirected address', async () => {
    fakeService({});
    const app = renderApp(['/reset-password', '/nowhere']);
    await screen.findByRole('button', { name: 'Sign In' });
    act(() => app.go(-1));
    expect(await screen.findByRole('heading', { name: 'Set new password' })).toBeTruthy();
  });
});

// The first visit to each screen loads its code, slow on a busy machine.
describe('routes for a signed-in trader', { timeout: 20_000 }, () => {
  it.each([
    ['/', '/dashboard', 'Dashboard'],
    ['/nowhere', '/dashboard', 'Dashboard'],
    ['/login', '/dashboard', 'Dashboard'],
    ['/reset-password?token=abc', '/dashboard', 'Dashboard'],
    ['/trades', '/trades', 'Trades'],
    ['/review', '/review', 'Weekly Review'],
    ['/settings', '/settings', 'Settings'],
  ])('%s shows %s in the frame with its nav item active', async (asked, shown, label) => {
    signedIn();
    const app = renderApp([asked]);
    await findFrame();
    expect(app.location().pathname).toBe(shown);
    const active = screen.getAllByRole('link').filter((link) => link.getAttribute('aria-current') === 'page');
    expect(active.map((link) => link.textContent)).toEqual([label]);
    expect(screen.getByText(trader.email)).toBeTruthy();
  });

  it('shows only the loading text while the stored session is being checked', async () => {
    storeTokens({ access_token: 'access-1', refresh_token: 'refresh-1' });
    let answer: (reply: { status: number; body: unknown }) => void = () => undefined;
    fakeService({
      'GET /auth/me': () => new Promise((resolve) => (answer = resolve)),
      'GET /health': { status: 200, body: {} },
    });
    const app = renderApp(['/analytics']);
    expect(screen.getByText('Loading...')).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(screen.queryByRole('heading')).toBeNull();
    answer({ status: 200, body: trader });
    await findFrame();
    expect(app.location().pathname).toBe('/analytics');
    expect(screen.queryByText('Loading...')).toBeNull();
  });

  it('after a refused token at start the tokens are gone and the sign-in screen follows', async () => {
    storeTokens({ access_token: 'stale', refresh_token: 'stale-refresh' });
    fakeService({ 'GET /auth/me': { status: 401, body: { detail: 'Invalid or expired token' } } });
    const app = renderApp(['/dashboard']);
    expect(await screen.findByRole('button', { name: 'Sign In' })).toBeTruthy();
    expect(app.location().pathname).toBe('/login');
    expect([localStorage.getItem(ACCESS_TOKEN_KEY), localStorage.getItem(REFRESH_TOKEN_KEY)]).toEqual([null, null]);
  });

  it('after an unreachable service at start the tokens stay, the offline banner shows, and the frame follows once the service answers', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      storeTokens({ access_token: 'kept', refresh_token: 'kept-refresh' });
      let reachable = false;
      fakeService({
        'GET /auth/me': () => (reachable ? { status: 200, body: trader } : 'network-error'),
        'GET /health': { status: 200, body: {} },
      });
      const app = renderApp(['/dashboard']);
      expect((await screen.findByRole('alert')).textContent).toBe(
        'You are offline — forms are disabled until the connection returns',
      );
      expect(screen.getByText('Loading...')).toBeTruthy();
      expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('kept');

      reachable = true;
      await act(() => vi.advanceTimersByTimeAsync(1000));
      await findFrame();
      expect(app.location().pathname).toBe('/dashboard');
      expect(screen.queryByRole('alert')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('the start-up check carries the stored token', async () => {
    const seen = signedIn();
    renderApp(['/dashboard']);
    await findFrame();
    const me = seen.find((request) => request.path === '/auth/me');
    expect(me?.headers.get('Authorization')).toBe('Bearer access-1');
  });

  it('signing out from a frame screen leads to the sign-in screen and forgets the tokens', async () => {
    signedIn();
    const app = renderApp(['/settings']);
    (await screen.findByRole('button', { name: 'Sign out' })).click();
    expect(await screen.findByRole('button', { name: 'Sign In' })).toBeTruthy();
    expect(app.location().pathname).toBe('/login');
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
    await waitFor(() => expect(screen.queryByRole('navigation')).toBeNull());
  });
});
