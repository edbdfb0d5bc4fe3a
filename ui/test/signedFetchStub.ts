import { afterEach, beforeEach, vi } from 'vitest';
import { clearTokens, storeTokens } from '../api/tokens';

/** A request as the stubbed `fetch` received it; `body` is the text sent, exactly. */
export type SentRequest = { url: string; method: string; body: string | undefined; authorization: string | null };

/**
 * For a test file of service calls: signs in (access token `access-1`) before each test, signs out and
 * restores `fetch` after it. `replyWith` replaces `fetch` with one that records
 * every request in `sent` and answers with a fresh `makeResponse()`.
 */
export function signedFetchStub() {
  const sent: SentRequest[] = [];
  beforeEach(() => {
    sent.length = 0;
    storeTokens({ access_token: 'access-1', refresh_token: 'refresh-1' });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    clearTokens();
  });
  const replyWith = (makeResponse: () => Response) => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit = {}) => {
        sent.push({
          url,
          method: init.method ?? 'GET',
          body: typeof init.body === 'string' ? init.body : undefined,
          authorization: new Headers(init.headers).get('Authorization'),
        });
        return makeResponse();
      }),
    );
  };
  return { sent, replyWith };
}
