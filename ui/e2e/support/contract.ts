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
 * Calls ("POST /trades", as the description names them) whose request a test sends against
 * the description on purpose, to see the service refuse it; each must then happen.
 */
export type ContractExpectations = { invalidRequests: Set<string> };

/**
 * Holds every request the page sends to the service and every reply it gets to the API
 * description. `settle()` stops watching and returns what did not match, and each expected
 * invalid request that was never sent.
 */
export function watchApiContract(
  context: BrowserContext,
  apiBaseUrl: string,
  expectations: ContractExpectations,
): { settle: () => Promise<string[]> } {
  const serviceOrigin = new URL(apiBaseUrl).origin;
  const apiRoot = new URL(apiBaseUrl).pathname;
  const mismatches: string[] = [];
  const pending: Promise<void>[] = [];
  const invalidSent = new Set<string>();
  const checkRequest = async (request: Request, path: string) => {
    const body = request.postData();
    // A file sent as it is (a backup to restore) is read while it goes out: the browser
    // shows nothing of it, only its length.
    if (body === null) {
      const headers = await request.allHeaders().catch(() => ({}) as Record<string, string>);
      if (Number(headers['content-length'] ?? 0) > 0) return;
    }
    const problems = apiContract.checkRequest({ method: request.method(), path, body });
    const template = apiContract.templateOf(path.split('?')[0]?.slice(apiRoot.length) ?? '');
    const call = `${request.method()} ${template ?? path}`;
    if (problems.length > 0 && expectations.invalidRequests.has(call)) {
      invalidSent.add(call);
      return;
    }
    mismatches.push(...problems);
  };
  const onRequest = (request: Request) => {
    const path = servicePath(request.url(), serviceOrigin);
    if (path !== undefined) pending.push(checkRequest(request, path));
  };
  const onResponse = (response: Response) => {
    const path = servicePath(response.url(), serviceOrigin);
    if (path === undefined) return;
    const method = response.request().method();
    // The browser keeps nothing of a download's body (a backup); the service's own suites
    // check those replies.
    if (response.headers()['content-disposition']?.startsWith('attachment')) return;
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
      for (const call of expectations.invalidRequests)
        if (!invalidSent.has(call)) mismatches.push(`${call}: the invalid request this test expects was not sent`);
      return mismatches;
    },
  };
}
