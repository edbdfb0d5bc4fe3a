import { describe, expect, it } from 'vitest';
import { chooseApiBaseUrl, readRuntimeConfig } from './runtimeConfig';

const BUILT = 'http://localhost:8080/api/v1';

describe('readRuntimeConfig', () => {
  it.each<[string, unknown, object]>([
    ['nothing handed over', undefined, {}],
    ['a value that is not an object', 'http://x', {}],
    [
      'every field',
      {
        apiBaseUrl: ' http://127.0.0.1:9000/api/v1 ',
        localService: true,
        updateManifestUrl: 'http://h/update/latest.json',
        platformKey: 'linux-amd64',
      },
      {
        apiBaseUrl: 'http://127.0.0.1:9000/api/v1',
        localService: true,
        updateManifestUrl: 'http://h/update/latest.json',
        platformKey: 'linux-amd64',
      },
    ],
    [
      'blank and mistyped fields are left out',
      { apiBaseUrl: '  ', localService: 'yes', updateManifestUrl: 42, platformKey: null },
      {},
    ],
  ])('%s', (_case, source, expected) => {
    const config = readRuntimeConfig(source);
    expect(Object.fromEntries(Object.entries(config).filter(([, v]) => v !== undefined))).toEqual(expected);
  });
});

describe('chooseApiBaseUrl', () => {
  it.each<[string, string | undefined, string]>([
    ['no host setting keeps the built address', undefined, BUILT],
    ['a usable host address wins', 'http://127.0.0.1:9000/api/v1', 'http://127.0.0.1:9000/api/v1'],
    ['one trailing slash is dropped', 'https://journal.example.com/api/v1/', 'https://journal.example.com/api/v1'],
    ['an address without scheme falls back', '127.0.0.1:9000/api/v1', BUILT],
    ['an address with a query falls back', 'http://127.0.0.1:9000/api/v1?x=1', BUILT],
    ['a file address falls back', 'file:///etc/passwd', BUILT],
  ])('%s', (_case, runtime, expected) => {
    expect(chooseApiBaseUrl(runtime, BUILT)).toBe(expected);
  });
});
