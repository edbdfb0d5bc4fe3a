import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from './apiError';
import { API_BASE_URL } from './config';
import { apiFetch, apiRequest } from './client';
import { clearTokens, storeTokens } from './tokens';

type Sent = { url: string; init: RequestInit; headers: Headers };

let sent: Sent[] = [];

function replyWith(makeResponse: () => Response) {
  const fetchStub = vi.fn(async (url: string, init: RequestInit = {}) => {
    sent.push({ url, init, headers: new Headers(init.headers) });
    return makeResponse();
  });
  vi.stubGlobal('fetch', fetchStub);
}

function lastSent(): Sent {
  const request = sent.at(-1);
  if (!request) throw new Error('no request was sent');
  return request;
}

async function failureOf(call: Promise<unknown>): Promise<unknown> {
  try {
    await call;
  } catch (error) {
    return error;
  }
  throw new Error('the call succeeded');
}

beforeEach(() => {
  sent = [];
});

afterEach(() => {
  vi.unstubAllGlobals();
  clearTokens();
});

describe('apiFetch replies', () => {
  it('returns the parsed JSON of a 2xx reply', async () => {
    replyWith(() => Response.json({ data: [{ id: 7 }], pagination: { has_more: false } }, { status: 201 }));
    await expect(apiFetch('/trades', { method: 'POST', body: '{}' })).resolves.toEqual({
      data: [{ id: 7 }],
      pagination: { has_more: false },
    });
  });

  it('resolves with nothing for a 204 reply', async () => {
    replyWith(() => new Response(null, { status: 204 }));
    await expect(apiFetch('/trades/1', { method: 'DELETE' })).resolves.toBeUndefined();
  });

  it.each([
    ['an empty 200 reply', () => new Response('', { status: 200 })],
    ['a 200 reply that is not JSON', () => new Response('<html>', { status: 200 })],
  ])('fails on %s with the parse error, not an ApiError', async (_case, makeResponse) => {
    replyWith(makeResponse);
    const error = await failureOf(apiFetch('/health'));
    expect(error).toBeInstanceOf(SyntaxError);
    expect(error).not.toBeInstanceOf(ApiError);
  });

  it.each([
    ['a JSON detail', 404, '{"detail":"Trade not found","errors":[{"message":"x"}]}', 'Trade not found'],
    ['two JSON errors', 422, '{"errors":[{"message":"a"},{"message":"b"}]}', 'a, b'],
    ['a JSON title', 409, '{"title":"Conflict"}', 'Conflict'],
    ['JSON without known fields', 400, '{"code":1}', '{"code":1}'],
    ['a plain-text body', 502, 'upstream down', 'upstream down'],
    ['an empty body', 500, '', 'HTTP 500'],
    ['an empty body on 401, which is no different', 401, '', 'HTTP 401'],
    ['a 3xx status', 304, '', 'HTTP 304'],
    ['an errors array of messageless items', 400, '{"errors":[{}]}', 'HTTP 400'],
  ])('raises ApiError for a failure with %s', async (_case, status, body, message) => {
    replyWith(() => new Response(body === '' ? null : body, { status }));
    const error = await failureOf(apiFetch('/trades'));
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ name: 'ApiError', status, message });
  });

  it('uses the status text when the failure body cannot be read', async () => {
    const broken = new ReadableStream({
      start(controller) {
        controller.error(new Error('connection reset'));
      },
    });
    replyWith(() => new Response(broken, { status: 503, statusText: 'Service Unavailable' }));
    const error = await failureOf(apiFetch('/health'));
    expect(error).toMatchObject({ status: 503, message: 'Service Unavailable' });
  });

  it('lets a transport failure through unchanged', async () => {
    const offline = new TypeError('Failed to fetch');
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => Promise.reject(offline)),
    );
    await expect(apiFetch('/health')).rejects.toBe(offline);
  });
});

describe('apiFetch requests', () => {
  beforeEach(() => replyWith(() => new Response(null, { status: 204 })));

  it('sends to the API root followed by the path and its query', async () => {
    await apiFetch('/trades?limit=50&cursor=abc%3D');
    expect(lastSent().url).toBe(`${API_BASE_URL}/trades?limit=50&cursor=abc%3D`);
  });

  it.each([
    ['a GET without body carries no Content-Type', {}, null],
    ['a body without Content-Type is sent as JSON', { method: 'POST', body: '{"a":1}' }, 'application/json'],
    [
      'a caller Content-Type stays',
      { method: 'POST', body: 'a,b', headers: { 'Content-Type': 'text/csv' } },
      'text/csv',
    ],
    [
      'a caller content-type in lower case stays',
      {
        method: 'PATCH',
        body: '{}',
        headers: [['content-type', 'application/merge-patch+json']] as [string, string][],
      },
      'application/merge-patch+json',
    ],
  ])('%s', async (_case, options: RequestInit, contentType) => {
    await apiFetch('/trades', options);
    expect(lastSent().headers.get('Content-Type')).toBe(contentType);
  });

  it('passes the method, body, caller headers and other options on', async () => {
    const controller = new AbortController();
    await apiFetch('/trades/3', {
      method: 'PATCH',
      body: '{"notes":"x"}',
      headers: { 'X-Trace': 't1' },
      signal: controller.signal,
    });
    const { init, headers } = lastSent();
    expect(init.method).toBe('PATCH');
    expect(init.body).toBe('{"notes":"x"}');
    expect(init.signal).toBe(controller.signal);
    expect(headers.get('X-Trace')).toBe('t1');
  });

  it('never sends a token of its own', async () => {
    storeTokens({ access_token: 'acc', refresh_token: 'ref' });
    await apiFetch('/auth/login', { method: 'POST', body: '{}' });
    expect(lastSent().headers.has('Authorization')).toBe(false);
  });
});

describe('apiRequest', () => {
  beforeEach(() => replyWith(() => Response.json({ ok: true })));

  it('attaches the stored access token as a bearer token', async () => {
    storeTokens({ access_token: 'acc-1', refresh_token: 'ref-1' });
    await apiRequest('/trades');
    expect(lastSent().headers.get('Authorization')).toBe('Bearer acc-1');
  });

  it('replaces an Authorization header given by the caller', async () => {
    storeTokens({ access_token: 'acc-2', refresh_token: 'ref-2' });
    await apiRequest('/trades', { headers: { Authorization: 'Bearer forged' } });
    expect(lastSent().headers.get('Authorization')).toBe('Bearer acc-2');
  });

  it.each([
    ['no stored token', {}],
    ['no stored token and a caller Authorization', { headers: { Authorization: 'Basic eDp5' } }],
  ])('sends no Authorization header at all with %s', async (_case, options: RequestInit) => {
    await apiRequest('/settings', options);
    expect(lastSent().headers.has('Authorization')).toBe(false);
  });

  it('reads the token when each call is sent, never the refresh token', async () => {
    storeTokens({ access_token: 'first', refresh_token: 'r' });
    await apiRequest('/trades');
    storeTokens({ access_token: 'second', refresh_token: 'r' });
    await apiRequest('/trades');
    clearTokens();
    await apiRequest('/trades');
    expect(sent.map((request) => request.headers.get('Authorization'))).toEqual([
      'Bearer first',
      'Bearer second',
      null,
    ]);
  });

  it('keeps the JSON Content-Type rule and returns the reply', async () => {
    storeTokens({ access_token: 'a', refresh_token: 'r' });
    await expect(apiRequest('/trades', { method: 'POST', body: '{}' })).resolves.toEqual({ ok: true });
    expect(lastSent().headers.get('Content-Type')).toBe('application/json');
  });
});
