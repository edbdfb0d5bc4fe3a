import { ApiError } from '../api/apiError';

/**
 * Whether a failed check of the stored session ends it: only the service's own 401 does.
 * A network failure, a reply of 5xx or a request aborted by a page load says nothing
 * about the session, which stays for the next check.
 */
export function endsSession(error: unknown): boolean {
  return error instanceof ApiError && error.status === 401;
}

const FIRST_RETRY_MS = 1000;
const LONGEST_RETRY_MS = 30_000;

/** The wait before the check that follows `failures` failed ones: doubling, at most 30 s. */
export function retryDelayMs(failures: number): number {
  return Math.min(FIRST_RETRY_MS * 2 ** Math.max(failures - 1, 0), LONGEST_RETRY_MS);
}
