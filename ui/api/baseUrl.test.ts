import { describe, expect, it } from 'vitest';
import { apiBaseUrlProblem, resolveApiBaseUrl } from './baseUrl';

describe('resolveApiBaseUrl', () => {
  it.each([
    ['no setting', undefined, 'http://localhost:8080/api/v1'],
    ['an empty setting', '', 'http://localhost:8080/api/v1'],
    ['an address without trailing slash', 'https://journal.example.com/api/v1', 'https://journal.example.com/api/v1'],
    [
      'an address with one trailing slash loses it',
      'https://journal.example.com/api/v1/',
      'https://journal.example.com/api/v1',
    ],
    [
      'an address with two trailing slashes loses only one',
      'https://journal.example.com/api/v1//',
      'https://journal.example.com/api/v1/',
    ],
  ])('%s', (_case, configured, expected) => {
    expect(resolveApiBaseUrl(configured)).toBe(expected);
  });
});

describe('apiBaseUrlProblem', () => {
  it.each<[string | undefined]>([
    [undefined],
    [''],
    ['https://journal.example.com/api/v1'],
    ['https://journal.example.com/api/v1/'],
    ['http://127.0.0.1:8080/api/v1'],
  ])('accepts %s', (configured) => {
    expect(apiBaseUrlProblem(configured)).toBeUndefined();
  });

  it.each<[string, string]>([
    ['localhost:8080/api/v1', 'is not an http or https address'],
    ['journal.example.com/api/v1', 'is not an absolute address'],
    ['/api/v1', 'is not an absolute address'],
    ['ftp://journal.example.com/api/v1', 'is not an http or https address'],
    ['https://journal.example.com/api/v1?key=1', 'carries a query or fragment'],
    ['https://journal.example.com/api/v1#top', 'carries a query or fragment'],
    ['https://journal.example.com/api/v1?', 'carries a query or fragment'],
  ])('rejects %s', (configured, problem) => {
    expect(apiBaseUrlProblem(configured)).toContain(problem);
  });
});
