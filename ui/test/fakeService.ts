import { vi } from 'vitest';

/** One request as the fake journal service saw it. */
export type SeenRequest = {
  method: string;
  /** The path under the API root, with its query. */
  path: string;
  headers: Headers;
  body: unknown;
};

export type FakeReply = { status: number; body?: unknown } | 'network-error';

type Route = FakeReply | ((request: SeenRequest) => FakeReply | Promise<FakeReply>);

/**
 * Replaces the platform's `fetch` with a journal service that answers from `routes`,
 * keyed "METHOD /path" (path without the API root and query). An unknown route is a 404.
 * Returns every request seen, in order.
 */
export function fakeService(routes: Record<string, Route>): SeenRequest[] {
  const seen: SeenRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = new URL(String(input));
      const path = url.pathname.replace(/^\/api\/v1/, '') + url.search;
      const text = typeof init.body === 'string' ? init.body : undefined;
      const request: SeenRequest = {
        method: init.method ?? 'GET',
        path,
        headers: new Headers(init.headers),
        body: text === undefined ? undefined : (JSON.parse(text) as unknown),
      };
      seen.push(request);
      const route = routes[`${request.method} ${url.pathname.replace(/^\/api\/v1/, '')}`];
      const reply =
        typeof route === 'function' ? await route(request) : (route ?? { status: 404, body: { detail: 'Not found' } });
      if (reply === 'network-error') throw new TypeError('Failed to fetch');
      if (reply.status === 204) return new Response(null, { status: 204 });
      return new Response(reply.body === undefined ? '' : JSON.stringify(reply.body), {
        status: reply.status,
        headers: { 'Content-Type': 'application/json' },
      });
    }),
  );
  return seen;
}
