// @ts-check
// A check by a tool that reads only the API description: Prism's validating proxy stands in
// front of a real keldran-server, and every call of the description goes through it with the
// description's own examples as bodies. Prism marks each request or reply that breaks the
// description (`sl-violations`); any mark, or a status other than the one expected, fails.
// Prism answers a call without its token itself, so each call here carries what it needs.
// Usage: node contract/proxyCheck.mjs [path/to/keldran-server]; exits 1 on any mismatch.
import { spawn } from 'node:child_process';
import { mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { fileURLToPath } from 'node:url';
import { DOCUMENT_PATH, loadContract } from './openapiContract.mjs';

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const serverBinary = process.argv[2] ?? resolve(uiRoot, '..', 'build', 'bin', 'keldran-server');
const { document } = loadContract();
/** @type {Record<string, any>} */
const paths = document.paths;
/** @type {Record<string, any>} */
const components = document.components;

/** @returns {Promise<number>} */
function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => (typeof address === 'object' && address ? done(address.port) : fail(new Error('no port'))));
    });
  });
}

/** Waits until `url` answers at all; gives up after 60 s. */
async function waitFor(/** @type {string} */ url, /** @type {import('node:child_process').ChildProcess} */ child) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`${url}: the process ended with ${child.exitCode}`);
    try {
      await fetch(url);
      return;
    } catch {
      await new Promise((wait) => setTimeout(wait, 200));
    }
  }
  throw new Error(`${url} did not answer within 60 s`);
}

/** The example request body of an operation, as the description gives it. */
function exampleBody(/** @type {string} */ path, /** @type {string} */ method) {
  let body = paths[path][method].requestBody;
  if (body.$ref) body = components.requestBodies[body.$ref.split('/').pop()];
  return structuredClone(body.content['application/json'].example);
}

const folder = mkdtempSync(join(tmpdir(), 'keldran-proxy-check-'));
const serverLog = join(folder, 'server.log');
const servicePort = await freePort();
const proxyPort = await freePort();
const server = spawn(
  serverBinary,
  [
    '--listen',
    `127.0.0.1:${servicePort}`,
    '--database',
    `sqlite:${join(folder, 'journal.db')}`,
    '--reset-delivery',
    'direct',
  ],
  { stdio: ['ignore', 'ignore', openSync(serverLog, 'w')] },
);
const proxy = spawn(
  join(uiRoot, 'node_modules', '.bin', 'prism'),
  [
    'proxy',
    '--port',
    String(proxyPort),
    '--errors',
    '--verboseLevel',
    'error',
    DOCUMENT_PATH,
    `http://127.0.0.1:${servicePort}/api/v1`,
  ],
  { stdio: ['ignore', 'inherit', 'inherit'] },
);

/** @type {string[]} */
const failures = [];
let calls = 0;

/**
 * One call through the proxy; records a failure for any mark of Prism or an unexpected status.
 * @param {string} method
 * @param {string} path
 * @param {{ body?: unknown, token?: string, expect: number }} options
 */
async function call(method, path, { body, token, expect }) {
  /** @type {Record<string, string>} */
  const headers = {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  const reply = await fetch(`http://127.0.0.1:${proxyPort}${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  calls += 1;
  const violations = reply.headers.get('sl-violations');
  if (violations) failures.push(`${method} ${path} → ${reply.status}: ${violations}`);
  // Prism answers a request that breaks the description itself, as application/problem+json.
  if (reply.headers.get('content-type')?.startsWith('application/problem+json'))
    failures.push(`${method} ${path}: refused by the proxy: ${text}`);
  if (reply.status !== expect) failures.push(`${method} ${path}: expected ${expect}, got ${reply.status}: ${text}`);
  return text === '' ? undefined : JSON.parse(text);
}

try {
  await waitFor(`http://127.0.0.1:${servicePort}/api/v1/health`, server);
  await waitFor(`http://127.0.0.1:${proxyPort}/health`, proxy);

  const served = await (await fetch(`http://127.0.0.1:${servicePort}/api/v1/openapi.json`)).json();
  if (!isDeepStrictEqual(served, document)) failures.push('GET /openapi.json does not serve service/api/openapi.yaml');

  await call('GET', '/health', { expect: 200 });
  await call('GET', '/openapi.json', { expect: 200 });
  const registration = exampleBody('/auth/register', 'post');
  await call('POST', '/auth/register', { body: registration, expect: 201 });
  await call('POST', '/auth/register', { body: registration, expect: 409 });
  const { tokens } = await call('POST', '/auth/login', { body: exampleBody('/auth/login', 'post'), expect: 200 });
  const token = tokens.access_token;
  await call('GET', '/auth/me', { token, expect: 200 });
  await call('GET', '/settings', { token, expect: 200 });
  await call('PATCH', '/settings', { token, body: exampleBody('/settings', 'patch'), expect: 200 });

  for (const catalog of ['/emotions', '/strategies', '/tags']) {
    await call('GET', catalog, { token, expect: 200 });
    await call('POST', catalog, { token, body: exampleBody(catalog, 'post'), expect: 201 });
    await call('POST', catalog, { token, body: exampleBody(catalog, 'post'), expect: 409 });
  }

  const newTrade = exampleBody('/trades', 'post');
  const trade = await call('POST', '/trades', { token, body: newTrade, expect: 201 });
  await call('POST', '/trades', { token, body: { ...newTrade, legs: [] }, expect: 422 });
  await call('GET', '/trades?limit=50', { token, expect: 200 });
  await call('GET', `/trades/${trade.id}`, { token, expect: 200 });
  await call('GET', '/trades/0190f0a2-0000-7000-8000-000000000000', { token, expect: 404 });
  const patch = exampleBody('/trades/{id}', 'patch');
  patch.legs[0].id = trade.legs[0].id;
  await call('PATCH', `/trades/${trade.id}`, { token, body: patch, expect: 200 });
  const close = exampleBody('/trades/{id}/close', 'post');
  await call('POST', `/trades/${trade.id}/close`, { token, body: close, expect: 409 });
  const open = await call('POST', '/trades', {
    token,
    body: { ...newTrade, legs: newTrade.legs.filter((/** @type {any} */ leg) => leg.leg_type === 'entry') },
    expect: 201,
  });
  await call('POST', `/trades/${open.id}/close`, { token, body: close, expect: 200 });

  await call('GET', '/analytics/summary', { token, expect: 200 });
  await call('GET', '/analytics/equity-curve?days=3650', { token, expect: 200 });
  await call('GET', '/analytics/emotions', { token, expect: 200 });
  await call('GET', '/analytics/pnl-breakdown?days=3650&group=week', { token, expect: 200 });
  await call('GET', '/analytics/planned-vs-actual-rr?limit=12', { token, expect: 200 });

  await call('DELETE', `/trades/${trade.id}`, { token, expect: 204 });
  await call('GET', '/trades/trash?limit=50', { token, expect: 200 });
  await call('POST', `/trades/${trade.id}/restore`, { token, expect: 204 });

  const change = exampleBody('/settings/password', 'patch');
  await call('PATCH', '/settings/password', { token, body: change, expect: 204 });
  const forgot = await call('POST', '/auth/forgot-password', {
    body: exampleBody('/auth/forgot-password', 'post'),
    expect: 200,
  });
  const reset = exampleBody('/auth/reset-password', 'post');
  await call('POST', '/auth/reset-password', { body: reset, expect: 400 });
  await call('POST', '/auth/reset-password', { body: { ...reset, token: forgot.reset_token }, expect: 204 });
  const signedIn = await call('POST', '/auth/login', {
    body: { ...exampleBody('/auth/login', 'post'), password: reset.new_password },
    expect: 200,
  });
  const refreshed = await call('POST', '/auth/refresh', {
    body: { refresh_token: signedIn.tokens.refresh_token },
    expect: 200,
  });
  await call('POST', '/auth/refresh', { body: exampleBody('/auth/refresh', 'post'), expect: 401 });
  await call('POST', '/auth/logout', { token: refreshed.tokens.access_token, expect: 204 });
} catch (error) {
  failures.push(String(error));
} finally {
  if (failures.length > 0) console.error(`keldran-server's log:\n${readFileSync(serverLog, 'utf8')}`);
  proxy.kill('SIGTERM');
  server.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
}

for (const failure of failures) console.error(failure);
console.log(`${calls} calls through Prism's validating proxy, ${failures.length} mismatches`);
process.exit(failures.length > 0 ? 1 : 0);
