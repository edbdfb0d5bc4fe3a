#!/usr/bin/env node
// How fast the insight screens show a trader's figures as the journal grows: the
// built interface in Debian's Chromium against a local keldran-server on SQLite.
//   node bench/insight-speed.mjs [SIZES] [RUNS]   (defaults: 10000,100000 and 7)
// For each size: a fresh database and an account (time zone Europe/Istanbul, a
// starting capital and a goal) registered through the API, whose trades are then
// written by keldran-trades-seed through the service's storage layer (HTTP would
// take most of an hour for 100,000 on a busy machine), with the same derived
// fields and day totals as trades recorded through POST /trades.
// Then, in the page, the time from a click on the sidebar link until every panel
// of the dashboard, analytics page and journal shows its figures, and the time
// from saving a trade in the wizard (which raises the frame's trade version)
// until the dashboard shows the new total. Prints the median and the slowest run.
// KELDRAN_BUILD names the build folder (default: build).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, freePort, openSignedIn, seeder, server, serveBuiltInterface, start, stop, stopAll, waitFor } from './common.mjs';

const sizes = (process.argv[2] ?? '10000,100000').split(',').map(Number);
const runs = Number(process.argv[3] ?? '7');

const tmp = mkdtempSync(join(tmpdir(), 'keldran-insight-bench-'));

async function call(api, path, { method = 'GET', body, token } = {}) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const reply = await fetch(`${api}${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${await reply.text()}`);
  return reply.status === 204 ? undefined : reply.json();
}

// In-page readiness tests: each is true once its screen shows figures everywhere.
const ready = {
  dashboard: () => {
    const text = document.querySelector('main')?.textContent ?? '';
    return (
      document.querySelector('h1')?.textContent === 'Dashboard' &&
      document.querySelector('svg[aria-label="Equity curve"]') !== null &&
      document.querySelector('.skeleton') === null &&
      !text.includes('…') &&
      text.includes('Recent Trades') &&
      document.querySelectorAll('main li .status-dot').length > 0
    );
  },
  analytics: () => {
    const text = document.querySelector('main')?.textContent ?? '';
    return (
      document.querySelector('h1')?.textContent === 'Analytics' &&
      !text.includes('…') &&
      document.querySelectorAll('main ul[role="list"]').length >= 2
    );
  },
  journal: () => {
    const text = document.querySelector('main')?.textContent ?? '';
    return (
      document.querySelector('h1')?.textContent === 'Journal' &&
      !text.includes('…') &&
      document.querySelector('[aria-pressed="true"]') !== null &&
      text.includes('Legs')
    );
  },
};

/** Clicks the sidebar link and waits, in the page, until the screen is ready; returns milliseconds. */
async function timeNavigation(page, link, test) {
  return page.evaluate(
    ({ link, test }) =>
      new Promise((done) => {
        const isReady = new Function(`return (${test})();`);
        const anchor = [...document.querySelectorAll('nav a')].find((a) => a.textContent === link);
        const started = performance.now();
        // A DOM observer sees every change as it lands; animation frames may be throttled.
        const observer = new MutationObserver(() => {
          if (!isReady()) return;
          observer.disconnect();
          done(performance.now() - started);
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
        anchor.click();
      }),
    { link, test: test.toString() },
  );
}

/** Saves a trade through the wizard and times until the dashboard's Total P&L shows the new figure. */
async function timeTradeChange(page, exitPrice) {
  await page.getByText('Trade saved').waitFor({ state: 'detached', timeout: 15_000 });
  await page.getByRole('button', { name: 'New Trade' }).click();
  const wizard = page.getByRole('dialog', { name: 'New Trade' });
  await wizard.getByLabel('Symbol').fill('BTC/USDT');
  await wizard.getByRole('button', { name: 'Next' }).click();
  const entry = wizard.getByRole('group', { name: 'Entry #1' });
  await entry.getByLabel('Price').fill('100');
  await entry.getByLabel('Quantity').fill('1');
  await wizard.getByRole('button', { name: '+ Add exit' }).click();
  const exit = wizard.getByRole('group', { name: 'Exit #2' });
  await exit.getByLabel('Price').fill(exitPrice);
  await exit.getByLabel('Quantity').fill('1');
  await wizard.getByRole('button', { name: 'Next' }).click();
  await wizard.getByText('Step 3 of 3 — Journal').waitFor();
  return page.evaluate(
    () =>
      new Promise((done) => {
        const total = () => [...document.querySelectorAll('main p')].find((p) => p.textContent === 'Total P&L')?.nextElementSibling?.textContent;
        const before = total();
        const save = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Save trade');
        const started = performance.now();
        // The wizard shows its toast, closes and raises the trade version in one go.
        let bumped;
        const observer = new MutationObserver(() => {
          if (bumped === undefined && document.body.textContent.includes('Trade saved')) bumped = performance.now();
          const now = total();
          if (bumped === undefined || now === undefined || now === before || document.querySelector('.skeleton') !== null) return;
          observer.disconnect();
          const shown = performance.now();
          done({ fromSave: shown - started, fromBump: shown - bumped });
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
        save.click();
      }),
  );
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], worst: sorted.at(-1) };
}

const results = [];
try {
  const outDir = join(tmp, 'ui');
  const uiPort = await freePort();
  const uiOrigin = `http://localhost:${uiPort}`;
  await serveBuiltInterface(outDir, uiPort);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });

  for (const size of sizes) {
    const servicePort = await freePort();
    const api = `http://127.0.0.1:${servicePort}/api/v1`;
    const database = `sqlite:${join(tmp, `journal-${size}.db`)}`;
    const email = `bench-${size}@example.com`;
    const startService = async () => {
      const child = start(server, ['--listen', `127.0.0.1:${servicePort}`, '--database', database, '--allow-origin', uiOrigin, '--threads', '2'], {
        stdio: 'ignore',
      });
      await waitFor(`${api}/health`, 'keldran-server');
      return child;
    };
    let service = await startService();
    const { tokens } = await call(api, '/auth/register', {
      method: 'POST',
      body: { email, password: 'benchmark password', display_name: 'Bench' },
    });
    await call(api, '/settings', {
      method: 'PATCH',
      token: tokens.access_token,
      body: { starting_capital: '10000', monthly_goal_percent: '5', timezone: 'Europe/Istanbul' },
    });
    await stop(service);
    const seeding = performance.now();
    if (spawnSync(seeder, [database, email, String(size)], { stdio: 'ignore' }).status !== 0) throw new Error('seeding failed');
    console.error(`seeded ${size} trades in ${((performance.now() - seeding) / 1000).toFixed(1)} s`);
    service = await startService();

    const { context, page } = await openSignedIn(browser, {
      uiOrigin,
      api,
      tokens,
      path: '/settings',
      contextOptions: { viewport: { width: 1280, height: 900 } },
    });
    await page.getByRole('button', { name: 'Sign out' }).waitFor();

    const screens = [
      ['dashboard', 'Dashboard'],
      ['analytics', 'Analytics'],
      ['journal', 'Journal'],
    ];
    const times = Object.fromEntries(screens.map(([key]) => [key, []]));
    if (process.env.KELDRAN_BENCH_TRACE) {
      page.on('requestfinished', (request) => {
        const timing = request.timing();
        console.error(`${request.url().replace(api, '')} ${timing.responseEnd.toFixed(1)} ms`);
      });
    }
    for (let run = 0; run < runs + 1; run++) {
      for (const [key, link] of screens) {
        const ms = await timeNavigation(page, link, ready[key]);
        if (run > 0) times[key].push(ms); // the first round warms the page's code
      }
    }
    await timeNavigation(page, 'Dashboard', ready.dashboard);
    const changes = [];
    for (let run = 0; run < runs; run++) changes.push(await timeTradeChange(page, String(200 + run * 13)));
    for (const [key] of screens) results.push({ size, work: `open ${key}`, ...summary(times[key]) });
    results.push({ size, work: 'dashboard after bumpTrades', ...summary(changes.map((change) => change.fromBump)) });
    results.push({ size, work: 'dashboard after Save (incl. POST)', ...summary(changes.map((change) => change.fromSave)) });
    await context.close();
    await stop(service);
  }
  await browser.close();
} finally {
  await stopAll();
  rmSync(tmp, { recursive: true, force: true });
}

console.log(`Insight screens in Chromium against keldran-server on SQLite, median and slowest of ${runs} runs (ms)`);
console.log(`${'work'.padEnd(32)} ${sizes.map((size) => `${size} median`.padStart(16) + `${size} worst`.padStart(15)).join('')}`);
for (const work of [...new Set(results.map((r) => r.work))]) {
  const cells = sizes.map((size) => {
    const r = results.find((row) => row.size === size && row.work === work);
    return `${r.median.toFixed(1).padStart(16)}${r.worst.toFixed(1).padStart(15)}`;
  });
  console.log(`${work.padEnd(32)} ${cells.join('')}`);
}
