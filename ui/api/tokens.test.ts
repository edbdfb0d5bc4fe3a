import { afterEach, describe, expect, it } from 'vitest';
import { clearTokens, getAccessToken, storeTokens } from './tokens';

afterEach(() => localStorage.clear());

describe('token store', () => {
  it('has no access token before sign-in', () => {
    expect(getAccessToken()).toBeNull();
  });

  it('keeps the pair under the session keys exactly as received', () => {
    storeTokens({ access_token: 'acc.en.ss', refresh_token: 'ref/resh=' });
    expect(localStorage.getItem('keldra_access_token')).toBe('acc.en.ss');
    expect(localStorage.getItem('keldra_refresh_token')).toBe('ref/resh=');
    expect(getAccessToken()).toBe('acc.en.ss');
  });

  it('replaces an earlier pair', () => {
    storeTokens({ access_token: 'old-a', refresh_token: 'old-r' });
    storeTokens({ access_token: 'new-a', refresh_token: 'new-r' });
    expect(getAccessToken()).toBe('new-a');
    expect(localStorage.getItem('keldra_refresh_token')).toBe('new-r');
  });

  it('removes both entries and leaves other entries alone', () => {
    localStorage.setItem('unrelated', 'kept');
    storeTokens({ access_token: 'a', refresh_token: 'r' });
    clearTokens();
    expect(getAccessToken()).toBeNull();
    expect(localStorage.getItem('keldra_refresh_token')).toBeNull();
    expect(localStorage.getItem('unrelated')).toBe('kept');
  });
});
