import { describe, expect, it } from 'vitest';
import { createI18n } from '../i18n/setup';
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
  const english = createI18n('en').t;
  const turkish = createI18n('tr').t;

  it.each<[string, unknown, string, string]>([
    [
      'a refused sign-in',
      new ApiError(401, 'Invalid email or password'),
      'Invalid email or password',
      'E-posta veya şifre hatalı',
    ],
    [
      'too many attempts, with the wait',
      new ApiError(429, 'Too many attempts; try again in 42 seconds'),
      'Too many attempts; try again in 42 seconds',
      'Çok fazla deneme; 42 saniye sonra yeniden deneyin',
    ],
    [
      'an address already taken',
      new ApiError(409, 'An account with this email already exists'),
      'An account with this email already exists',
      'Bu e-posta ile kayıtlı bir hesap zaten var',
    ],
    [
      'a spent reset link',
      new ApiError(400, 'This reset link is invalid or has expired'),
      'This reset link is invalid or has expired',
      'Bu sıfırlama bağlantısı geçersiz veya süresi dolmuş',
    ],
    [
      'a refusal the screen does not know keeps its words',
      new ApiError(500, 'Internal error'),
      'Internal error',
      'Internal error',
    ],
    ['a network failure shows the fixed text', new TypeError('Failed to fetch'), 'Request failed', 'Request failed'],
    [
      'an unreadable reply shows the fixed text',
      new SyntaxError('Unexpected end of JSON input'),
      'Request failed',
      'Request failed',
    ],
  ])('%s', (_case, error, inEnglish, inTurkish) => {
    expect(failureText(error, 'Request failed', english)).toBe(inEnglish);
    expect(failureText(error, 'Request failed', turkish)).toBe(inTurkish);
  });
});
