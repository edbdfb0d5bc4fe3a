import { describe, expect, it } from 'vitest';
import type { RuntimeConfig } from '../api/runtimeConfig';
import { journalServiceLocation, type JournalServiceLocation } from './journalServiceLocation';

const LOCAL = 'http://127.0.0.1:41234/api/v1';

describe('journalServiceLocation', () => {
  it.each<[string, RuntimeConfig, string, JournalServiceLocation]>([
    ['the host runs it here', { apiBaseUrl: LOCAL, localService: true }, LOCAL, { kind: 'thisComputer' }],
    [
      'a service the host was pointed at',
      { apiBaseUrl: 'https://journal.example.com/api/v1' },
      'https://journal.example.com/api/v1',
      { kind: 'address', address: 'https://journal.example.com/api/v1' },
    ],
    [
      'no host settings: the built address',
      {},
      'http://localhost:8080/api/v1',
      {
        kind: 'address',
        address: 'http://localhost:8080/api/v1',
      },
    ],
    [
      'a local flag without the page using that address',
      { apiBaseUrl: LOCAL, localService: true },
      'http://localhost:8080/api/v1',
      { kind: 'address', address: 'http://localhost:8080/api/v1' },
    ],
  ])('%s', (_case, runtime, used, expected) => {
    expect(journalServiceLocation(runtime, used)).toEqual(expected);
  });
});
