#!/usr/bin/env node
// Speed of importing from exchanges, on SQLite:
//   node bench/exchange-import.mjs [FILL_SIZES] [CSV_SIZE]   (defaults: 1000,10000 and 10000)
// 1. The service alone, from Node, in one run: 1,000 single creations (one after another
//    and eight at once), one batch of 1,000 trades through /trades/import, and 5,000 fills
//    through /trades/import-fills, with the ratios to the single creations.
// 2. End to end in the built interface (Debian's Chromium, vite preview) against the same
//    service: Binance spot trade-history files of FILL_SIZES fills chosen through the file
//    input: the preview (file chosen until the counts show), the import (button to toast),
//    and choosing and importing the same file again (nothing new); then a generic CSV of
//    CSV_SIZE rows through the column mapper. Prints the driver's wall time of each step
//    and the page's own (from each action reaching the page to the text that ends it, the
//    driver's checks before an action left out), rows/s by the page's time, the page's
//    peak heap above its level before each step (garbage not yet collected included) and
//    what it kept.
// KELDRAN_BUILD names the build folder (default: build).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  chromium,
  freePort,
  measureHeap,
  openSignedIn,
  register as registerAt,
  server,
  serveBuiltInterface,
  start,
  stopAll,
  waitFor,
} from "./common.mjs";

const fillSizes = (process.argv[2] ?? "1000,10000").split(",").map(Number);
const csvSize = Number(process.argv[3] ?? "10000");

const tmp = mkdtempSync(join(tmpdir(), "keldran-exchange-bench-"));

const uiPort = await freePort();
const uiOrigin = `http://localhost:${uiPort}`;
const servicePort = await freePort();
const api = `http://127.0.0.1:${servicePort}/api/v1`;

const register = (email) => registerAt(api, email);

async function post(path, token, body, expected) {
  const reply = await fetch(`${api}${path}`, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      Authorization: `Bearer ${token}`,
    },
    body: JSON.stringify(body),
  });
  if (reply.status !== expected)
    throw new Error(`${path} answered ${reply.status}: ${await reply.text()}`);
  return reply.json();
}

const trade = (i) => ({
  symbol: `COIN${i % 500}/USDT`,
  side: "long",
  market_type: "spot",
  exchange: "Binance",
  legs: [
    {
      leg_type: "entry",
      price: "100.25",
      quantity: "1",
      fees: "0.1",
      executed_at: "2026-05-01T10:00:00Z",
    },
    {
      leg_type: "exit",
      price: "101.5",
      quantity: "1",
      fees: "0.1",
      executed_at: "2026-05-02T10:00:00Z",
    },
  ],
});

// Fills of 100 markets, each bought in two steps and sold in one, over consecutive minutes.
function fill(i) {
  const step = i % 3;
  const time = new Date(Date.UTC(2026, 0, 1) + i * 60_000);
  return {
    source_id: `bench-${i}`,
    symbol: `COIN${Math.floor(i / 3) % 100}/USDT`,
    market_type: "spot",
    exchange: "Binance",
    side: step === 2 ? "sell" : "buy",
    price: String(100 + (i % 50)),
    quantity: step === 2 ? "2" : "1",
    fee: "0.1",
    fee_asset: "USDT",
    executed_at: time.toISOString(),
  };
}

async function serviceFigures(results) {
  const singles = await register("singles@example.com");
  for (const window of [1, 8]) {
    const started = performance.now();
    let next = 0;
    const lane = async () => {
      while (next < 1000)
        await post("/trades", singles.access_token, trade(next++), 201);
    };
    await Promise.all(Array.from({ length: window }, lane));
    results.push({
      work: `service: 1000 POST /trades, ${window} at once`,
      rows: 1000,
      seconds: (performance.now() - started) / 1000,
    });
  }
  const batch = await register("batch@example.com");
  let started = performance.now();
  await post(
    "/trades/import",
    batch.access_token,
    {
      trades: Array.from({ length: 1000 }, (_, i) => ({
        ...trade(i),
        source_id: `t${i}`,
      })),
    },
    201,
  );
  results.push({
    work: "service: 1 batch of 1000 trades",
    rows: 1000,
    seconds: (performance.now() - started) / 1000,
  });
  started = performance.now();
  const fills = Array.from({ length: 5000 }, (_, i) => fill(i));
  const reply = await post(
    "/trades/import-fills",
    batch.access_token,
    { fills },
    201,
  );
  if (reply.fills_new !== 5000)
    throw new Error(`only ${reply.fills_new} fills were new`);
  results.push({
    work: "service: 1 batch of 5000 fills",
    rows: 5000,
    seconds: (performance.now() - started) / 1000,
  });
  started = performance.now();
  await post("/trades/import-fills", batch.access_token, { fills }, 201);
  results.push({
    work: "service: the same 5000 fills again",
    rows: 5000,
    seconds: (performance.now() - started) / 1000,
  });
}

function binanceSpotFile(rows) {
  const lines = ["Date(UTC),Pair,Side,Price,Executed,Amount,Fee"];
  for (let i = rows - 1; i >= 0; i--) {
    const { symbol, side, price, quantity, executed_at } = fill(i);
    const [base, quote] = symbol.split("/");
    const time = executed_at.slice(0, 19).replace("T", " ");
    lines.push(
      `${time},${base}${quote},${side.toUpperCase()},${price}.00,${quantity}.00000000${base},${Number(price) * Number(quantity)}.00000000${quote},0.10000000${quote}`,
    );
  }
  return lines.join("\n");
}

function genericFile(rows) {
  const lines = ["Pair,Direction,Market,Exchange,Avg Price,Qty,Time"];
  for (let i = 0; i < rows; i++) {
    const day = String(1 + (i % 28)).padStart(2, "0");
    lines.push(
      `COIN${i % 500}/USDT,${i % 2 ? "short" : "long"},spot,Binance,${100 + (i % 900)}.25,${1 + (i % 7)},2026-05-${day}T10:0${i % 10}:00Z`,
    );
  }
  return lines.join("\n");
}

async function openImportPage(browser, tokens) {
  const { context, page } = await openSignedIn(browser, {
    uiOrigin,
    api,
    tokens,
    path: "/import",
  });
  await page.getByRole("button", { name: "Download CSV" }).waitFor();
  await noteActions(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  return { context, page, cdp };
}

// The page's own clock, from the moment a trader's action reaches it (the file handed to the
// input, the button's click) until the awaited text shows: what the trader waits for, without
// the driver's checks before an action. The observer is armed before the action, so a text
// that shows at once is still seen when it shows.
function shownAt(page, text) {
  return page.evaluate(
    (wanted) =>
      new Promise((resolve, reject) => {
        if (document.body.textContent.includes(wanted))
          reject(new Error(`shown before the action: ${wanted}`));
        const check = () => {
          if (!document.body.textContent.includes(wanted)) return;
          observer.disconnect();
          resolve({ shown: performance.now(), acted: window.__benchActedAt });
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, {
          subtree: true,
          childList: true,
          characterData: true,
        });
        check();
      }),
    text,
  );
}

async function noteActions(page) {
  await page.evaluate(() => {
    for (const kind of ["change", "click"])
      document.addEventListener(
        kind,
        () => {
          window.__benchActedAt = performance.now();
        },
        true,
      );
  });
}

// Runs the steps one after another, each an action and the text it ends with; returns the
// seconds the page spent from each action to its text, summed.
async function steps(page, list) {
  let inPage = 0;
  for (const { act, text } of list) {
    const shown = shownAt(page, text);
    await act();
    const { shown: at, acted } = await shown;
    inPage += (at - acted) / 1000;
  }
  return inPage;
}

// The heap is sampled as it is during the work (a forced collection would stop the page
// and be timed with it).
// `work` gives the seconds the page spent on it.
async function measure({ cdp }, work) {
  let pageSeconds;
  const figures = await measureHeap(cdp, async () => {
    pageSeconds = await work();
  });
  return { ...figures, pageSeconds };
}

async function choose(page, name, text) {
  await page
    .getByLabel("Choose CSV file")
    .setInputFiles({ name, mimeType: "text/csv", buffer: Buffer.from(text) });
}

const results = [];
try {
  const outDir = join(tmp, "ui");
  await serveBuiltInterface(outDir, uiPort);
  start(
    server,
    [
      "--listen",
      `127.0.0.1:${servicePort}`,
      "--database",
      `sqlite:${join(tmp, "journal.db")}`,
      "--allow-origin",
      uiOrigin,
    ],
    { stdio: "ignore" },
  );
  await waitFor(`${api}/health`, "keldran-server");

  await serviceFigures(results);

  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
    ],
  });
  for (const rows of fillSizes) {
    const importer = await openImportPage(
      browser,
      await register(`fills-${rows}@example.com`),
    );
    const { page } = importer;
    const text = binanceSpotFile(rows);
    const importFills = () =>
      page.getByRole("button", { name: "Import fills" }).click();
    const chooseFile = () => choose(page, `binance-${rows}.csv`, text);
    results.push({
      work: `preview ${rows} Binance fills`,
      rows,
      ...(await measure(importer, () =>
        steps(page, [
          {
            act: chooseFile,
            text: `${rows} new fills, 0 already in your journal`,
          },
        ]),
      )),
    });
    results.push({
      work: `import ${rows} Binance fills`,
      rows,
      ...(await measure(importer, () =>
        steps(page, [{ act: importFills, text: `Imported ${rows} fills` }]),
      )),
    });
    results.push({
      work: `same ${rows} fills again: preview and import`,
      rows,
      ...(await measure(importer, () =>
        steps(page, [
          {
            act: chooseFile,
            text: `0 new fills, ${rows} already in your journal`,
          },
          {
            act: importFills,
            text: "Nothing new: every fill is already in your journal",
          },
        ]),
      )),
    });
    await importer.context.close();
  }
  const mapper = await openImportPage(
    browser,
    await register("generic@example.com"),
  );
  results.push({
    work: `generic CSV of ${csvSize} rows: preview and import`,
    rows: csvSize,
    ...(await measure(mapper, () =>
      steps(mapper.page, [
        {
          act: () => choose(mapper.page, "generic.csv", genericFile(csvSize)),
          text: `${csvSize} rows ready to import`,
        },
        {
          act: () =>
            mapper.page
              .getByRole("button", { name: "Import mapped rows" })
              .click(),
          text: `Imported ${csvSize} trades`,
        },
      ]),
    )),
  });
  await browser.close();
} finally {
  await stopAll();
  rmSync(tmp, { recursive: true, force: true });
}

const single = results.find(
  (r) => r.work === "service: 1000 POST /trades, 1 at once",
);
console.log(
  "Importing from exchanges: keldran-server on SQLite, the built interface in Chromium",
);
console.log(
  `${"work".padEnd(48)} ${"seconds".padStart(8)} ${"in page".padStart(8)} ${"rows/s".padStart(8)} ${"× single".padStart(9)} ${"peak heap +MiB".padStart(15)} ${"kept MiB".padStart(9)}`,
);
const figure = (value, digits) =>
  value === undefined ? "-" : value.toFixed(digits);
for (const r of results) {
  const rate = r.rows / (r.pageSeconds ?? r.seconds);
  console.log(
    `${r.work.padEnd(48)} ${r.seconds.toFixed(2).padStart(8)} ${figure(r.pageSeconds, 2).padStart(8)} ${rate.toFixed(0).padStart(8)} ` +
      `${(rate / (single.rows / single.seconds)).toFixed(1).padStart(9)} ${figure(r.heapMiB, 2).padStart(15)} ${figure(r.retainedMiB, 2).padStart(9)}`,
  );
}
console.log(
  "seconds: the driver's wall time, its checks before each action included; in page: from each action reaching the page to the text that ends it; rows/s from the page's time where it has one",
);
