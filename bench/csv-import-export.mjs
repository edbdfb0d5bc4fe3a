#!/usr/bin/env node
// Speed and memory of the CSV import and export as a trader meets them: the built
// interface in Debian's Chromium against a local keldran-server on SQLite.
//   node bench/csv-import-export.mjs [IMPORT_SIZES] [EXPORT_SIZES]   (defaults: 1000,10000 and 1000,10000)
// Imports generated files of each size through the page's file input and the
// "Import mapped rows" button, then exports accounts holding each of EXPORT_SIZES trades
// (seeded through the storage layer) with "Download CSV"; the heap figures of the
// sizes side by side show whether memory grows with the rows. Prints rows per second,
// the page's peak live JavaScript heap above its level before the run (sampled after a
// collection twice a second, so garbage not yet collected does not count),
// what the run left on the heap after a collection, and the longest gap of a 50 ms
// page timer (how long the page went without answering). Two baselines show where the
// time goes: the same creations sent straight from Node, and as bare fetch calls in the page,
// one after another and several at once.
// KELDRAN_BUILD names the build folder (default: build).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  chromium,
  freePort,
  measureHeap,
  openSignedIn,
  register as registerAt,
  seeder,
  server,
  serveBuiltInterface,
  start,
  stop,
  stopAll,
  waitFor,
} from './common.mjs';

const importSizes = (process.argv[2] ?? '1000,10000').split(',').map(Number);
const exportSizes = (process.argv[3] ?? '1000,10000').split(',').map(Number);
const exportSize = Math.max(...exportSizes);

const tmp = mkdtempSync(join(tmpdir(), 'keldran-csv-bench-'));

const uiPort = await freePort();
const uiOrigin = `http://localhost:${uiPort}`;
const servicePort = await freePort();
const api = `http://127.0.0.1:${servicePort}/api/v1`;
const database = `sqlite:${join(tmp, 'journal.db')}`;

function startService() {
  const child = start(server, [
    '--listen', `127.0.0.1:${servicePort}`, '--database', database, '--allow-origin', uiOrigin, '--threads', '2',
  ], { stdio: 'ignore' });
  return waitFor(`${api}/health`, 'keldran-server').then(() => child);
}

const register = (email) => registerAt(api, email);

function csvOf(rows) {
  const lines = ['Pair,Direction,Market,Exchange,Avg Price,Qty,Time'];
  for (let i = 0; i < rows; i++) {
    const day = String(1 + (i % 28)).padStart(2, '0');
    lines.push(`COIN${i % 500}/USDT,${i % 2 ? 'short' : 'long'},spot,Binance,${100 + (i % 900)}.25,${1 + (i % 7)},2026-05-${day}T10:00:00Z`);
  }
  return lines.join('\n');
}

async function openImportPage(browser, tokens) {
  const { context, page } = await openSignedIn(browser, {
    uiOrigin,
    api,
    tokens,
    path: '/import',
    contextOptions: { acceptDownloads: true },
  });
  await page.getByRole('button', { name: 'Download CSV' }).waitFor();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  return { context, page, cdp };
}

/**
 * Waits for `text` on the page with a slow poll: a locator's wait checks the page on
 * every animation frame, which would cost the page more than the work being measured.
 */
function settled(page, text) {
  return page.waitForFunction((wanted) => document.body.textContent.includes(wanted), text, {
    polling: 250,
    timeout: 30 * 60_000,
  });
}

/** Runs `work` while sampling the page's live heap and timer gaps; returns seconds, peak heap growth and longest gap. */
async function measure({ page, cdp }, work) {
  await page.evaluate(() => {
    window.__benchGap = 0;
    let last = performance.now();
    window.__benchTimer = setInterval(() => {
      const now = performance.now();
      window.__benchGap = Math.max(window.__benchGap, now - last - 50);
      last = now;
    }, 50);
  });
  const figures = await measureHeap(cdp, work, { intervalMs: 500, collectEachSample: true });
  const gapMs = await page.evaluate(() => {
    clearInterval(window.__benchTimer);
    return window.__benchGap;
  });
  return { ...figures, gapMs };
}

const results = [];
try {
  const outDir = join(tmp, 'ui');
  await serveBuiltInterface(outDir, uiPort);

  let service = await startService();
  const importTokens = await register('import@example.com');
  for (const size of exportSizes) await register(`export-${size}@example.com`);
  await stop(service);
  for (const size of exportSizes) {
    const seeded = spawnSync(seeder, [database, `export-${size}@example.com`, String(size)], { stdio: 'ignore' });
    if (seeded.status !== 0) throw new Error(`seeding the export account of ${size} trades failed`);
  }
  service = await startService();
  const exportTokens = new Map();
  for (const size of exportSizes) {
    const reply = await fetch(`${api}/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: `export-${size}@example.com`, password: 'benchmark password' }),
    });
    if (reply.status !== 200) throw new Error(`login failed: ${reply.status}`);
    exportTokens.set(size, (await reply.json()).tokens);
  }

  // The ceiling any page can reach: the same creations sent straight from Node, one after another
  // and eight at once.
  const direct = Math.min(1000, Math.max(...importSizes));
  const directTokens = await register('direct@example.com');
  for (const window of [1, 8]) {
    const directStarted = performance.now();
    let next = 0;
    const lane = async () => {
      while (next < direct) {
        const i = next++;
        const reply = await fetch(`${api}/trades`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${directTokens.access_token}` },
          body: JSON.stringify({
            symbol: `COIN${i % 500}/USDT`,
            side: 'long',
            market_type: 'spot',
            exchange: 'Binance',
            legs: [{ leg_type: 'entry', price: '100.25', quantity: '1', fees: '0', executed_at: '2026-05-01T10:00:00Z' }],
          }),
        });
        if (reply.status !== 201) throw new Error(`direct creation failed: ${reply.status}`);
        await reply.arrayBuffer();
      }
    };
    await Promise.all(Array.from({ length: window }, lane));
    results.push({
      work: `service alone: ${direct} POST, ${window} at once`,
      rows: direct,
      seconds: (performance.now() - directStarted) / 1000,
    });
  }

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });
  const importer = await openImportPage(browser, importTokens);
  // What the browser itself costs: the same creations as bare fetch calls from the page, no interface,
  // with 1, 4, 8 and 16 in flight; the page's import keeps 8 in flight.
  for (const window of [1, 4, 8, 16]) {
    const bareFigures = await measure(importer, () => importer.page.evaluate(
      async ({ base, token, count, window }) => {
        let next = 0;
        const lane = async () => {
          while (next < count) {
            next++;
            const reply = await fetch(`${base}/trades`, {
              method: 'POST',
              headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
              body: JSON.stringify({
                symbol: 'BARE/USDT',
                side: 'long',
                market_type: 'spot',
                exchange: 'Binance',
                legs: [{ leg_type: 'entry', price: '1', quantity: '1', fees: '0', executed_at: '2026-05-01T10:00:00Z' }],
              }),
            });
            if (reply.status !== 201) throw new Error(`bare creation failed: ${reply.status}`);
            await reply.json();
          }
        };
        await Promise.all(Array.from({ length: window }, lane));
      },
      { base: api, token: directTokens.access_token, count: direct, window },
    ));
    results.push({ work: `page fetch alone: ${direct} POST, ${window} at once`, rows: direct, ...bareFigures });
  }
  for (const rows of importSizes) {
    const { page } = importer;
    await page.getByLabel('Choose CSV file').setInputFiles({ name: `bench-${rows}.csv`, mimeType: 'text/csv', buffer: Buffer.from(csvOf(rows)) });
    await page.getByText(`${rows} rows ready to import`).waitFor();
    const figures = await measure(importer, async () => {
      await page.getByRole('button', { name: 'Import mapped rows' }).click();
      await settled(page, `Imported ${rows} trades`);
    });
    results.push({ work: `import ${rows} rows`, rows, ...figures });
  }

  // The export's ceiling: the same pages of the list read straight from Node.
  const listStarted = performance.now();
  let listed = 0;
  for (let cursor = ''; ; ) {
    const reply = await fetch(`${api}/trades?limit=100${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`, {
      headers: { Authorization: `Bearer ${exportTokens.get(exportSize).access_token}` },
    });
    const page = await reply.json();
    listed += page.data.length;
    if (!page.pagination.has_more || !page.pagination.next_cursor) break;
    cursor = page.pagination.next_cursor;
  }
  results.push({ work: `service alone: list ${listed} trades`, rows: listed, seconds: (performance.now() - listStarted) / 1000 });

  // What the browser itself costs: the same pages read as bare fetch calls from the page, no interface.
  const lister = await openImportPage(browser, exportTokens.get(exportSize));
  const bareList = { listed: 0 };
  const bareListFigures = await measure(lister, async () => {
    bareList.listed = await lister.page.evaluate(
      async ({ base, token }) => {
        let listed = 0;
        for (let cursor = ''; ; ) {
          const reply = await fetch(`${base}/trades?limit=100${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`, {
            headers: { Authorization: `Bearer ${token}` },
          });
          const page = await reply.json();
          listed += page.data.length;
          if (!page.pagination.has_more || !page.pagination.next_cursor) return listed;
          cursor = page.pagination.next_cursor;
        }
      },
      { base: api, token: exportTokens.get(exportSize).access_token },
    );
  });
  results.push({ work: `page fetch alone: list ${bareList.listed} trades`, rows: bareList.listed, ...bareListFigures });
  await lister.context.close();

  for (const size of exportSizes) {
    const exporter = await openImportPage(browser, exportTokens.get(size));
    let saved = '';
    const figures = await measure(exporter, async () => {
      const downloading = exporter.page.waitForEvent('download', { timeout: 10 * 60_000 });
      await exporter.page.getByRole('button', { name: 'Download CSV' }).click();
      const download = await downloading;
      saved = join(tmp, `export-${size}.csv`);
      await download.saveAs(saved);
      await settled(exporter.page, `Exported ${size} trades`);
    });
    const lines = readFileSync(saved, 'utf8').split('\n').length - 1;
    if (lines !== size) throw new Error(`the export wrote ${lines} trades, not ${size}`);
    results.push({ work: `export ${size} trades (${(statSync(saved).size / 2 ** 20).toFixed(1)} MiB)`, rows: size, ...figures });
    await exporter.context.close();
  }
  await browser.close();
  await stop(service);
} finally {
  await stopAll();
  rmSync(tmp, { recursive: true, force: true });
}

console.log('CSV import and export in Chromium against keldran-server on SQLite (imported rows sent in batches of 1,000)');
const figure = (value, digits) => (value === undefined ? '-' : value.toFixed(digits));
console.log(
  `${'work'.padEnd(40)} ${'seconds'.padStart(8)} ${'rows/s'.padStart(8)} ${'peak live heap +MiB'.padStart(20)} ` +
    `${'kept after GC MiB'.padStart(18)} ${'longest stall ms'.padStart(17)}`,
);
for (const r of results) {
  console.log(
    `${r.work.padEnd(40)} ${r.seconds.toFixed(2).padStart(8)} ${(r.rows / r.seconds).toFixed(0).padStart(8)} ` +
      `${figure(r.heapMiB, 2).padStart(20)} ${figure(r.retainedMiB, 2).padStart(18)} ${figure(r.gapMs, 0).padStart(17)}`,
  );
}
