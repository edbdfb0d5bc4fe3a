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

/** The service's own message for a refused call, else the screen's fixed text. */
export function failureText(error: unknown, otherwise: string): string {
  return error instanceof ApiError ? error.message : otherwise;
}
