import type { TFunction } from 'i18next';
import { ApiError } from '../api/apiError';

/** Shown for a sign-in call that failed without a reply of the service; the same in every language. */
export const REQUEST_FAILED_TEXT = 'Request failed';

/** The shortest password any form accepts, sign-in included. */
export const MIN_PASSWORD_LENGTH = 8;

/** Accounts are keyed by address, which the service compares as typed: send it trimmed and in lower case. */
export function normalizeEmail(typed: string): string {
  return typed.trim().toLowerCase();
}

/** The reset screen's address for a token handed out directly; the token survives "+", "/" and "=". */
export function resetPasswordAddress(token: string): string {
  return `/reset-password?token=${encodeURIComponent(token)}`;
}

// The service's refusals of sign-in, sign-up and reset, as it writes them, and the screen's own text for each.
const REFUSALS: readonly [RegExp, string][] = [
  [/^Invalid email or password$/, 'login.invalidCredentials'],
  [/^Too many attempts; try again in (\d+) seconds$/, 'login.tooManyAttempts'],
  [/^An account with this email already exists$/, 'login.emailTaken'],
  [/^This reset link is invalid or has expired$/, 'login.resetLinkExpired'],
];

/**
 * A refused call's reason in the trader's language, or the service's own message for one
 * the screen does not know; the screen's fixed text when no reply came.
 */
export function failureText(error: unknown, otherwise: string, t: TFunction): string {
  if (!(error instanceof ApiError)) return otherwise;
  for (const [pattern, key] of REFUSALS) {
    const match = pattern.exec(error.message);
    if (match) return t(key, { seconds: match[1] });
  }
  return error.message;
}
