import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ACCESS_TOKEN_KEY } from '../api/tokens';
import { en } from '../i18n/en';
import { tr } from '../i18n/tr';
import { Logo } from '../shared/Logo';
import { probeInChromium } from '../test/chromium';

// Builds the interface the way it is embedded and checks the tree the desktop host serves.

const uiRoot = join(dirname(fileURLToPath(import.meta.url)), '..');
let outDir = '';
let assets: string[] = [];

function read(name: string): string {
  return readFileSync(join(outDir, name), 'utf8');
}

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'keldran-ui-build-'));
  await build({
    root: uiRoot,
    configFile: join(uiRoot, 'vite.config.ts'),
    logLevel: 'silent',
    build: { outDir, emptyOutDir: true },
  });
  assets = readdirSync(join(outDir, 'assets'));
}, 120_000);

afterAll(() => {
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

describe('built page document', () => {
  it('is the page shell with its root and the bundle from /assets/', () => {
    const page = new DOMParser().parseFromString(read('index.html'), 'text/html');
    expect(page.documentElement.lang).toBe('en');
    expect(page.querySelector('meta[charset]')?.getAttribute('charset')).toBe('UTF-8');
    expect(page.querySelector('meta[name="viewport"]')?.getAttribute('content')).toBe(
      'width=device-width, initial-scale=1.0',
    );
    expect(page.title).toBe('Keldran Trade Journal');
    const icon = page.querySelector('link[rel="icon"]');
    expect([icon?.getAttribute('type'), icon?.getAttribute('href')]).toEqual(['image/svg+xml', '/favicon.svg']);

    const styles = [...page.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.getAttribute('href'));
    expect(styles).toHaveLength(1);
    expect(styles[0]).toMatch(/^\/assets\/[^/]+\.css$/);
    // The start script is loaded by the inline script, not by a tag of the document's own.
    expect(page.querySelectorAll('script[src]')).toHaveLength(0);

    expect([...page.body.children].map((element) => element.tagName)).toEqual(['DIV', 'TEMPLATE', 'SCRIPT']);
  });

  it('arrives with the sign-in screen drawn in English, Turkish at hand, and the script that picks one', () => {
    const page = new DOMParser().parseFromString(read('index.html'), 'text/html');
    const [root, turkish, picker] = [...page.body.children];
    const labels = (screen: ParentNode) => [...screen.querySelectorAll('label')].map((label) => label.textContent);
    expect(root?.id).toBe('root');
    expect(labels(root ?? page)).toEqual([en.login.email, en.login.password]);
    expect(root?.querySelector('form input[type="email"]')?.id).toBe(root?.querySelector('label')?.htmlFor);
    expect(root?.querySelector('button[type="submit"]')?.textContent).toBe(en.login.submit);
    expect(turkish?.getAttribute('data-sign-in')).toBe('tr');
    expect(labels((turkish as HTMLTemplateElement).content)).toEqual([tr.login.email, tr.login.password]);
    expect(picker?.hasAttribute('src')).toBe(false);
    expect(picker?.textContent).toContain(ACCESS_TOKEN_KEY);
    const entry = assets.find((name) => /^index-.*\.js$/.test(name));
    expect(picker?.textContent).toContain(JSON.stringify(`/assets/${entry}`));
  });

  it('has one entry script, chunks loaded on demand and one style sheet, all content-hashed', () => {
    const scripts = assets.filter((name) => name.endsWith('.js'));
    expect(scripts.filter((name) => name.startsWith('index-'))).toEqual([
      expect.stringMatching(/^index-[\w-]{8}\.js$/),
    ]);
    expect(scripts.length).toBeGreaterThan(1);
    expect(scripts.filter((name) => !/-[\w-]{8}\.js$/.test(name))).toEqual([]);
    expect(assets.filter((name) => name.endsWith('.css'))).toEqual([expect.stringMatching(/^index-[\w-]{8}\.css$/)]);
  });
});

describe('start-up code', () => {
  it('the entry script imports no other chunk before the sign-in screen draws', () => {
    const entry = read(`assets/${assets.find((name) => /^index-.*\.js$/.test(name))}`);
    expect(entry).not.toMatch(/\bimport\s*[\w{*][^();]*?from\s*["'][^"']+\.js["']/);
    expect(entry).not.toMatch(/\bimport\s*["'][^"']+\.js["']/);
    expect(read('index.html')).not.toContain('modulepreload');
  });

  it('the Turkish dictionary is a chunk of its own, which the entry script fetches on demand', () => {
    const entry = read(`assets/${assets.find((name) => /^index-.*\.js$/.test(name))}`);
    const dictionary = assets.filter((name) => /^tr-[\w-]{8}\.js$/.test(name));
    expect(dictionary).toHaveLength(1);
    expect(read(`assets/${dictionary[0]}`)).toContain(tr.login.forgotDescription);
    // Booleans, so that a failure does not print the whole entry script.
    expect([entry.includes(tr.login.forgotDescription), entry.includes(en.login.forgotDescription)]).toEqual([
      false,
      true,
    ]);
    expect(entry.includes(`import(\`./${dictionary[0]}\`)`) || entry.includes(`import("./${dictionary[0]}")`)).toBe(
      true,
    );
  });

  it.each(['AppLayout', 'DashboardPage', 'SettingsPage', 'TradesPage'])(
    '%s is a chunk of its own, loaded on demand',
    (name) => {
      expect(assets.filter((asset) => asset.startsWith(`${name}-`) && asset.endsWith('.js'))).toHaveLength(1);
    },
  );
});

describe('built icons', () => {
  it.each(['favicon.svg', 'logo.svg', 'icons.svg'])('%s sits at the root of the tree', (name) => {
    expect(read(name)).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
  });

  it('icons.svg is a sprite of named symbols', () => {
    const sprite = new DOMParser().parseFromString(read('icons.svg'), 'image/svg+xml');
    const ids = [...sprite.querySelectorAll('symbol')].map((symbol) => symbol.id);
    expect(ids.length).toBeGreaterThan(3);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).toContain('github-icon');
  });
});

describe('built fonts', () => {
  const interFiles = ['400', '500', '600', '700'].flatMap((weight) =>
    ['cyrillic', 'cyrillic-ext', 'greek', 'greek-ext', 'latin', 'latin-ext', 'vietnamese'].flatMap((subset) =>
      ['woff', 'woff2'].map((format) => `inter-${subset}-${weight}-normal.${format}`),
    ),
  );
  const monoFiles = ['400', '500'].flatMap((weight) => [
    ...['cyrillic', 'greek', 'latin', 'latin-ext'].flatMap((subset) =>
      ['woff', 'woff2'].map((format) => `jetbrains-mono-${subset}-${weight}-normal.${format}`),
    ),
    `jetbrains-mono-vietnamese-${weight}-normal.woff`,
  ]);

  it.each([
    ['Inter', 'inter-', interFiles, 56],
    ['JetBrains Mono', 'jetbrains-mono-', monoFiles, 18],
    ['Keldran Circled S', 'circled-s', ['circled-s.woff2'], 1],
  ])('exactly the %s files of the embedded tree are served from /assets/', (_family, prefix, files, count) => {
    expect(files).toHaveLength(count);
    const served = assets
      .filter((name) => name.startsWith(prefix) && /\.woff2?$/.test(name))
      .map((name) => name.replace(/-[\w-]{8}(\.woff2?)$/, '$1'));
    expect(served.sort()).toEqual([...files].sort());
  });

  it('no font is inlined into the style sheet and every font address is under /assets/', () => {
    const css = read(`assets/${assets.find((name) => name.endsWith('.css'))}`);
    expect(css).not.toMatch(/data:(font|application)/);
    const fontUrls = [...css.matchAll(/url\(([^)]+\.woff2?)\)/g)].map((match) => match[1]);
    expect(new Set(fontUrls).size).toBe(75);
    expect(fontUrls.filter((url) => !url?.startsWith('/assets/'))).toEqual([]);
  });
});

// A cold Chromium start takes several seconds on a busy machine.
const CHROMIUM_TIMEOUT_MS = 60_000;

describe('built style sheet in Chromium', () => {
  const styleSheet = () => join(outDir, 'assets', assets.find((name) => name.endsWith('.css')) ?? '');

  it.each<[string, string, string[], string[]]>([
    [
      'text-base is the 16 px size and leaves the colour alone',
      'text-base',
      [],
      ['16px', 'rgb(55, 53, 47)', 'rgba(0, 0, 0, 0)'],
    ],
    ['the page background token as a background', 'bg-bg-base', [], ['14px', 'rgb(55, 53, 47)', 'rgb(255, 255, 255)']],
    [
      'the page background token in the dark scheme',
      'bg-bg-base',
      ['--force-dark-mode'],
      ['14px', 'rgba(255, 255, 255, 0.9)', 'rgb(25, 25, 25)'],
    ],
    ['the profit colour as text', 'text-profit', [], ['14px', 'rgb(12, 113, 99)', 'rgba(0, 0, 0, 0)']],
  ])(
    '%s',
    (_case, classes, flags, expected) => {
      const probe =
        "(() => { const style = getComputedStyle(document.getElementById('probe')); " +
        'return [style.fontSize, style.color, style.backgroundColor]; })()';
      expect(probeInChromium(styleSheet(), `<p id="probe" class="${classes}">1234.50</p>`, probe, flags)).toEqual(
        expected,
      );
    },
    CHROMIUM_TIMEOUT_MS,
  );
  const wordmarkStyle =
    "(() => { const word = [...document.querySelectorAll('span')].find((e) => e.childElementCount === 0 && e.textContent === 'Keldran'); " +
    'const style = getComputedStyle(word); return [style.fontSize, style.fontWeight, style.color]; })()';

  it.each<[string, string | undefined, string[], string[]]>([
    ['its own size, weight and colour', undefined, [], ['14px', '600', 'rgb(55, 53, 47)']],
    [
      'the primary colour of the dark scheme',
      undefined,
      ['--force-dark-mode'],
      ['14px', '600', 'rgba(255, 255, 255, 0.9)'],
    ],
    ['the size and weight its caller gives', 'text-lg font-bold', [], ['18px', '700', 'rgb(55, 53, 47)']],
  ])(
    'the Logo wordmark shows %s',
    (_case, wordmarkClassName, flags, expected) => {
      const logo = renderToStaticMarkup(createElement(Logo, { showWordmark: true, wordmarkClassName }));
      expect(probeInChromium(styleSheet(), logo, wordmarkStyle, flags)).toEqual(expected);
    },
    CHROMIUM_TIMEOUT_MS,
  );
});
