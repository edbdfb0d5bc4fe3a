import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError';
import { endsSession, retryDelayMs } from './sessionCheck';

describe('endsSession', () => {
  it.each([
    ['a 401 of the service', new ApiError(401, 'Not signed in'), true],
    ['a 403', new ApiError(403, 'Forbidden'), false],
    ['a 500', new ApiError(500, 'Internal error'), false],
    ['a 503', new ApiError(503, 'Unavailable'), false],
    ['a network failure', new TypeError('Failed to fetch'), false],
    ['an aborted request', new DOMException('The operation was aborted.', 'AbortError'), false],
    ['a reply that is not JSON', new SyntaxError('Unexpected token <'), false],
  ])('%s: %s', (_name, error, ends) => {
    expect(endsSession(error)).toBe(ends);
  });
});

describe('retryDelayMs', () => {
  it('doubles from one second and stops growing at thirty', () => {
    expect([1, 2, 3, 4, 5, 6, 7, 50].map(retryDelayMs)).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000]);
  });
});
