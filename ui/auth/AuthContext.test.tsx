import { render, renderHook, screen, waitFor } from '@testing-library/react';
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ACCESS_TOKEN_KEY, clearTokens, storeTokens } from '../api/tokens';
import { fakeService, type Reply } from '../test/fakeService';
import { AuthProvider, useAuth, type AuthState } from './AuthContext';

const trader = { email: 'ayse@example.com', display_name: 'Ayşe' };

afterEach(() => {
  vi.unstubAllGlobals();
  clearTokens();
});

function renderAuth(): { state: () => AuthState } {
  const seen: { state?: AuthState } = {};
  function Probe() {
    seen.state = useAuth();
    return <p>{seen.state.loading ? 'checking' : (seen.state.user?.email ?? 'signed out')}</p>;
  }
  render(
    <AuthProvider>
      <Probe />
    </AuthProvider>,
  );
  return {
    state: () => {
      if (!seen.state) throw new Error('not drawn');
      return seen.state;
    },
  };
}

describe('AuthProvider', () => {
  it('fails with a clear error when used outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useAuth())).toThrow('useAuth must be used within AuthProvider');
  });

  it('with no stored token asks nothing and is signed out at once', () => {
    const seen = fakeService({});
    renderAuth();
    expect(screen.getByText('signed out')).toBeTruthy();
    expect(seen).toEqual([]);
  });

  it.each<[string, Reply]>([
    ['refuses it', { status: 401, body: { detail: 'Not signed in' } }],
    [
      'answers late with the account it named',
      { status: 200, body: { email: 'old@example.com', display_name: 'Old' } },
    ],
  ])('keeps a session started on the sign-in screen when the check of the stale token %s', async (_name, late) => {
    storeTokens({ access_token: 'stale', refresh_token: 'stale-r' });
    let refuse: (reply: Reply) => void = () => undefined;
    fakeService({
      'GET /auth/me': () => new Promise<Reply>((resolve) => (refuse = resolve)),
      'POST /auth/login': {
        status: 200,
        body: { tokens: { access_token: 'fresh', refresh_token: 'fresh-r' }, user: trader },
      },
    });
    const auth = renderAuth();
    await act(() => auth.state().login('ayse@example.com', 'password1'));
    refuse(late);
    await waitFor(() => expect(auth.state().loading).toBe(false));
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('fresh');
    expect(auth.state().user).toEqual(trader);
  });

  it('ends the stored session only when the service answers 401', async () => {
    storeTokens({ access_token: 'revoked', refresh_token: 'revoked-r' });
    fakeService({ 'GET /auth/me': { status: 401, body: { detail: 'Not signed in' } } });
    const auth = renderAuth();
    await waitFor(() => expect(auth.state().loading).toBe(false));
    expect(auth.state().user).toBeNull();
    expect(auth.state().unreachable).toBe(false);
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
  });

  it.each<[string, () => Reply]>([
    ['the service cannot be reached', () => 'network-error'],
    ['the service fails', () => ({ status: 503, body: { detail: 'Unavailable' } })],
    [
      'a page load aborts the check',
      () => {
        throw new DOMException('The operation was aborted.', 'AbortError');
      },
    ],
  ])('keeps the stored session when %s, and checks again until the service answers', async (_case, failure) => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      storeTokens({ access_token: 'kept', refresh_token: 'kept-r' });
      let failing = true;
      const seen = fakeService({ 'GET /auth/me': () => (failing ? failure() : { status: 200, body: trader }) });
      const auth = renderAuth();
      await waitFor(() => expect(auth.state().unreachable).toBe(true));
      expect(auth.state().loading).toBe(true);
      expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('kept');

      await act(() => vi.advanceTimersByTimeAsync(1000));
      expect(seen.filter((request) => request.path === '/auth/me')).toHaveLength(2);
      expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('kept');

      failing = false;
      await act(() => vi.advanceTimersByTimeAsync(2000));
      await waitFor(() => expect(auth.state().user).toEqual(trader));
      expect(auth.state().loading).toBe(false);
      expect(auth.state().unreachable).toBe(false);
      expect(seen.at(-1)?.headers.get('Authorization')).toBe('Bearer kept');
    } finally {
      vi.useRealTimers();
    }
  });

  it('a refused sign-in reaches the caller and leaves the state as it was', async () => {
    fakeService({ 'POST /auth/login': { status: 401, body: { detail: 'Invalid email or password' } } });
    const auth = renderAuth();
    await expect(auth.state().login('ayse@example.com', 'wrong pass')).rejects.toMatchObject({
      name: 'ApiError',
      status: 401,
      message: 'Invalid email or password',
    });
    expect(auth.state().user).toBeNull();
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
  });
});
