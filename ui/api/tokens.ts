import type { components } from './schema.generated';

/** The session's token pair as the service hands it out at sign-in and registration. */
export type TokenPair = Pick<components['schemas']['Tokens'], 'access_token' | 'refresh_token'>;

export const ACCESS_TOKEN_KEY = 'keldra_access_token';
export const REFRESH_TOKEN_KEY = 'keldra_refresh_token';

export function getAccessToken(): string | null {
  return localStorage.getItem(ACCESS_TOKEN_KEY);
}

/** Both entries are written together so a session is never half stored. */
export function storeTokens(pair: TokenPair): void {
  localStorage.setItem(ACCESS_TOKEN_KEY, pair.access_token);
  localStorage.setItem(REFRESH_TOKEN_KEY, pair.refresh_token);
}

export function clearTokens(): void {
  localStorage.removeItem(ACCESS_TOKEN_KEY);
  localStorage.removeItem(REFRESH_TOKEN_KEY);
}
