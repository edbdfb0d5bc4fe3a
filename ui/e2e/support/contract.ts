import type { BrowserContext, Request, Response } from '@playwright/test';
import { loadContract } from '../../contract/openapiContract.mjs';

/** The API description, read once per worker. */
export const apiContract = loadContract();

/** The path and query of a URL on the service's origin; nothing for other origins. */
function servicePath(url: string, serviceOrigin: string): string | undefined {
  const parsed = new URL(url);
  return parsed.origin === serviceOrigin ? parsed.pathname + parsed.search : undefined;
}

/**
 * Holds every request the page sends to the service and every reply it gets to the API
 * description. `settle()` stops watching and returns what did not match.
 */
export function watchApiContract(context: BrowserContext, apiBaseUrl: string): { settle: () => Promise<string[]> } {
  const serviceOrigin = new URL(apiBaseUrl).origin;
  const mismatches: string[] = [];
  const pending: Promise<void>[] = [];
  const onRequest = (request: Request) => {
    const path = servicePath(request.url(), serviceOrigin);
    if (path === undefined) return;
    mismatches.push(...apiContract.checkRequest({ method: request.method(), path, body: request.postData() }));
  };
  const onResponse = (response: Response) => {
    const path = servicePath(response.url(), serviceOrigin);
    if (path === undefined) return;
    const method = response.request().method();
    pending.push(
      response.text().then(
        (body) => {
          mismatches.push(...apiContract.checkReply({ method, path, status: response.status(), body }));
        },
        // A page that went away before the body arrived leaves nothing to check.
        () => undefined,
      ),
    );
  };
  context.on('request', onRequest);
  context.on('response', onResponse);
  return {
    settle: async () => {
      context.off('request', onRequest);
      context.off('response', onResponse);
      await Promise.all(pending);
      return mismatches;
    },
  };
}
