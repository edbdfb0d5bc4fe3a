// What the interface benchmarks share: where the checkout and its build are, free
// ports, waiting for a server, child processes stopped at the end, registering an
// account, and serving the built interface with vite preview.
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const ui = join(root, 'ui');
export const { chromium } = createRequire(join(ui, 'package.json'))('@playwright/test');
// Vite itself, not through npx: stopping npx would leave the preview server running.
const vite = join(ui, 'node_modules', 'vite', 'bin', 'vite.js');
/** KELDRAN_BUILD names the build folder (default: build). */
export const build = process.env.KELDRAN_BUILD ?? join(root, 'build');
export const server = join(build, 'bin', 'keldran-server');
export const seeder = join(build, 'bin', 'keldran-trades-seed');

export function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

/** Waits up to a minute for `url` to answer 2xx. */
export async function waitFor(url, what) {
  for (let i = 0; i < 600; i++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((wait) => setTimeout(wait, 100));
  }
  throw new Error(`${what} did not come up at ${url}`);
}

const children = [];

/** Starts a child process that `stopAll` ends; its errors reach this terminal. */
export function start(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'inherit'], ...options });
  children.push(child);
  return child;
}

export async function stop(child) {
  if (child.exitCode !== null) return;
  await new Promise((done) => {
    child.once('exit', done);
    child.kill('SIGTERM');
  });
}

export async function stopAll() {
  for (const child of children) await stop(child);
}

/** Registers an account at the service's `api` root; gives its tokens. */
export async function register(api, email) {
  const reply = await fetch(`${api}/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: 'benchmark password', display_name: 'Bench' }),
  });
  if (reply.status !== 201) throw new Error(`registration failed: ${reply.status}`);
  return (await reply.json()).tokens;
}

/** Builds the interface into `outDir` and serves it on `port` until `stopAll`. */
export async function serveBuiltInterface(outDir, port) {
  const built = spawnSync(process.execPath, [vite, 'build', '--logLevel', 'error', '--bypass-lock', '--outDir', outDir], {
    cwd: ui,
    stdio: 'inherit',
  });
  if (built.status !== 0) throw new Error('the interface did not build');
  start(
    process.execPath,
    [vite, 'preview', '--outDir', outDir, '--host', 'localhost', '--port', String(port), '--strictPort', '--bypass-lock'],
    { cwd: ui, stdio: 'ignore' },
  );
  await waitFor(`http://localhost:${port}`, 'vite preview');
}

/**
 * A browser page of the interface at `uiOrigin` talking to the service at `api`,
 * signed in with `tokens`, opened at `path`.
 */
export async function openSignedIn(browser, { uiOrigin, api, tokens, path, contextOptions = {} }) {
  const context = await browser.newContext(contextOptions);
  await context.addInitScript(
    (config) => {
      window.__KELDRAN_RUNTIME__ = config;
    },
    { apiBaseUrl: api },
  );
  const page = await context.newPage();
  await page.goto(`${uiOrigin}/login`);
  await page.evaluate((pair) => {
    localStorage.setItem('keldra_access_token', pair.access_token);
    localStorage.setItem('keldra_refresh_token', pair.refresh_token);
  }, tokens);
  await page.goto(`${uiOrigin}${path}`);
  return { context, page };
}

/**
 * Runs `work` while sampling the page's live heap through `cdp` every `intervalMs`; returns the
 * seconds it took, the peak heap above the level before it and what a collection after it keeps
 * (MiB). With `collectEachSample` every sample follows a collection, so the peak is live data
 * alone, but the collections are timed with the work; without, the peak holds garbage not yet
 * collected and the work runs undisturbed.
 */
export async function measureHeap(cdp, work, { intervalMs = 250, collectEachSample = false } = {}) {
  const heap = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value;
  };
  await cdp.send('HeapProfiler.collectGarbage');
  const before = await heap();
  let peak = before;
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      if (collectEachSample) await cdp.send('HeapProfiler.collectGarbage');
      peak = Math.max(peak, await heap());
      await new Promise((wait) => setTimeout(wait, intervalMs));
    }
  })();
  const started = performance.now();
  await work();
  const seconds = (performance.now() - started) / 1000;
  sampling = false;
  await sampler;
  await cdp.send('HeapProfiler.collectGarbage');
  return { seconds, heapMiB: (peak - before) / 2 ** 20, retainedMiB: ((await heap()) - before) / 2 ** 20 };
}
