import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

// Quiet on a closed network; a profile of its own so parallel runs never share one.
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const RESULT = /<pre id="out">([^<]*)<\/pre>/;

function decodeText(html: string): string {
  return html.replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&quot;', '"').replaceAll('&amp;', '&');
}

/**
 * Shows `body` under the style sheet `styleSheetPath` in headless Chromium and
 * returns the JSON value that `probe` (a script expression) gives once the page
 * has loaded. `flags` set the system appearance, e.g. --force-dark-mode.
 */
export function probeInChromium(
  styleSheetPath: string,
  body: string,
  probe: string,
  flags: readonly string[] = [],
): unknown {
  const folder = mkdtempSync(join(tmpdir(), 'keldran-chromium-'));
  try {
    const page = join(folder, 'probe.html');
    writeFileSync(
      page,
      `<!doctype html><html><head><link rel="stylesheet" href="${pathToFileURL(styleSheetPath).href}"></head>` +
        `<body>${body}<pre id="out"></pre>` +
        `<script>document.getElementById('out').textContent = JSON.stringify(${probe});</script></body></html>`,
    );
    const dom = execFileSync(
      '/usr/bin/chromium',
      [
        ...CHROMIUM_FLAGS,
        `--user-data-dir=${join(folder, 'profile')}`,
        ...flags,
        '--dump-dom',
        pathToFileURL(page).href,
      ],
      { encoding: 'utf8', timeout: 60_000, stdio: ['ignore', 'pipe', 'ignore'] },
    );
    const result = RESULT.exec(dom)?.[1];
    if (result === undefined) throw new Error('the probe page reported nothing');
    return JSON.parse(decodeText(result)) as unknown;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
