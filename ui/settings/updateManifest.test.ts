import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DEFAULT_MANIFEST_URL,
  FALLBACK_DOWNLOAD_URL,
  downloadUrlFor,
  fetchUpdateManifest,
  manifestAddress,
  type UpdateManifest,
} from './updateManifest';

const ADDRESS = 'http://127.0.0.1:9400/update/latest.json';

let requests: { url: string; init: RequestInit }[] = [];

function serve(makeResponse: () => Response) {
  requests = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      requests.push({ url, init });
      return makeResponse();
    }),
  );
}

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__KELDRAN_RUNTIME__;
});

function manifest(overrides: Partial<UpdateManifest> = {}): UpdateManifest {
  return { version: '0.6.0', release_date: '', notes: '', platforms: {}, ...overrides };
}

describe('manifestAddress', () => {
  it("follows the host's manifest when it handed one, else the built-in address", () => {
    expect(manifestAddress()).toBe(DEFAULT_MANIFEST_URL);
    window.__KELDRAN_RUNTIME__ = { updateManifestUrl: ADDRESS };
    expect(manifestAddress()).toBe(ADDRESS);
  });
});

describe('fetchUpdateManifest', () => {
  it('reads the manifest past the cache without headers or credentials', async () => {
    serve(() =>
      Response.json({
        version: 'v0.6.0',
        release_date: '2026-12-01',
        notes: 'Faster imports',
        mandatory: true,
        platforms: { 'linux-amd64': { url: 'https://d.example/download/k.tar.gz', sha256: 'ab', size: 3 }, odd: 5 },
      }),
    );
    await expect(fetchUpdateManifest(ADDRESS)).resolves.toEqual({
      version: 'v0.6.0',
      release_date: '2026-12-01',
      notes: 'Faster imports',
      platforms: { 'linux-amd64': { url: 'https://d.example/download/k.tar.gz' }, odd: {} },
    });
    expect(requests).toEqual([{ url: ADDRESS, init: { cache: 'no-store' } }]);
  });

  it('gives empty texts for a date or notes that are missing or not text', async () => {
    serve(() => Response.json({ version: '1.0', notes: { html: '<b>' } }));
    await expect(fetchUpdateManifest(ADDRESS)).resolves.toEqual(manifest({ version: '1.0' }));
  });

  it.each([
    ['a 404 reply', () => new Response('missing', { status: 404 }), 'manifest 404'],
    ['a 500 reply', () => new Response('', { status: 500 }), 'manifest 500'],
    ['no version', () => Response.json({ notes: 'x' }), 'manifest missing version'],
    ['a null version', () => Response.json({ version: null }), 'manifest missing version'],
    ['a blank version', () => Response.json({ version: '  ' }), 'manifest missing version'],
    ['a JSON value that is no object', () => Response.json(null), 'manifest missing version'],
  ])('fails on %s', async (_case, makeResponse, message) => {
    serve(makeResponse);
    await expect(fetchUpdateManifest(ADDRESS)).rejects.toThrow(new Error(message));
  });

  it.each([
    ['a body that is not JSON', () => new Response('<html>', { status: 200 }), SyntaxError],
    ['a version that is not text', () => Response.json({ version: 6 }), TypeError],
  ])('fails on %s with the platform error', async (_case, makeResponse, kind) => {
    serve(makeResponse);
    await expect(fetchUpdateManifest(ADDRESS)).rejects.toThrow(kind);
  });
});

describe('downloadUrlFor', () => {
  it.each<[string, UpdateManifest['platforms'], string | undefined, string]>([
    [
      'the entry of the running system',
      {
        'linux-amd64': { url: 'https://d.example/download/k-linux.tar.gz' },
        'windows-amd64': { url: 'https://d.example/download/k.exe' },
      },
      'linux-amd64',
      'https://d.example/download/k-linux.tar.gz',
    ],
    [
      'a file kept under /update/ moved to /download/',
      { 'linux-amd64': { url: ' https://d.example/update/k.tar.gz ' } },
      'linux-amd64',
      'https://d.example/download/k.tar.gz',
    ],
    [
      '/update/ elsewhere in the path kept',
      { 'linux-amd64': { url: 'https://d.example/files/update/k.tar.gz' } },
      'linux-amd64',
      'https://d.example/files/update/k.tar.gz',
    ],
    [
      'the written form normalised',
      { 'linux-amd64': { url: 'HTTPS://D.Example:443/update/a%20b' } },
      'linux-amd64',
      'https://d.example/download/a%20b',
    ],
    [
      'no entry for the system',
      { 'windows-amd64': { url: 'https://d.example/download/k.exe' } },
      'linux-amd64',
      FALLBACK_DOWNLOAD_URL,
    ],
    [
      'an unknown system',
      { 'windows-amd64': { url: 'https://d.example/download/k.exe' } },
      undefined,
      FALLBACK_DOWNLOAD_URL,
    ],
    ['an entry without url', { 'linux-amd64': {} }, 'linux-amd64', FALLBACK_DOWNLOAD_URL],
    ['a blank url', { 'linux-amd64': { url: '   ' } }, 'linux-amd64', FALLBACK_DOWNLOAD_URL],
    ['a key of the object prototype', {}, 'constructor', FALLBACK_DOWNLOAD_URL],
    ['a relative text', { 'linux-amd64': { url: 'files/update/k.tar.gz' } }, 'linux-amd64', 'files/download/k.tar.gz'],
    ['a script address', { 'linux-amd64': { url: 'javascript:alert(1)' } }, 'linux-amd64', FALLBACK_DOWNLOAD_URL],
    ['a file address', { 'linux-amd64': { url: 'file:///update/k.tar.gz' } }, 'linux-amd64', FALLBACK_DOWNLOAD_URL],
  ])('%s', (_case, platforms, key, expected) => {
    expect(downloadUrlFor(manifest({ platforms }), key)).toBe(expected);
  });
});
