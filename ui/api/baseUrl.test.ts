import { describe, expect, it } from 'vitest';
import { resolveApiBaseUrl } from './baseUrl';

describe('resolveApiBaseUrl', () => {
  it.each([
    ['no setting', undefined, 'http://localhost:8080/api/v1'],
    ['an empty setting', '', 'http://localhost:8080/api/v1'],
    ['an address without trailing slash', 'https://journal.example.com/api/v1', 'https://journal.example.com/api/v1'],
    ['an address with one trailing slash loses it', 'https://journal.example.com/api/v1/', 'https://journal.example.com/api/v1'],
    ['an address with two trailing slashes loses only one', 'https://journal.example.com/api/v1//', 'https://journal.example.com/api/v1/'],
  ])('%s', (_case, configured, expected) => {
    expect(resolveApiBaseUrl(configured)).toBe(expected);
  });
});
