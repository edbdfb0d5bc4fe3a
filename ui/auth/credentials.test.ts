import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError';
import { failureText, normalizeEmail, resetPasswordAddress } from './credentials';

describe('normalizeEmail', () => {
  it.each([
    ['  Trader@Example.COM \t', 'trader@example.com'],
    ['plain@example.com', 'plain@example.com'],
    ['   ', ''],
  ])('%j is sent as %j', (typed, sent) => {
    expect(normalizeEmail(typed)).toBe(sent);
  });
});

describe('resetPasswordAddress', () => {
  it.each(['abc+def/ghi==', 'a&token=evil', 'ü ş'])('carries %j back unchanged through the query', (token) => {
    const address = resetPasswordAddress(token);
    expect(address.startsWith('/reset-password?token=')).toBe(true);
    expect(new URL(address, 'http://localhost').searchParams.get('token')).toBe(token);
  });
});

describe('failureText', () => {
  it.each<[string, unknown, string]>([
    [
      'a refusal of the service shows its message',
      new ApiError(401, 'Invalid email or password'),
      'Invalid email or password',
    ],
    ['a network failure shows the fixed text', new TypeError('Failed to fetch'), 'Request failed'],
    ['an unreadable reply shows the fixed text', new SyntaxError('Unexpected end of JSON input'), 'Request failed'],
  ])('%s', (_case, error, shown) => {
    expect(failureText(error, 'Request failed')).toBe(shown);
  });
});
