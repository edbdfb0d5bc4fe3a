import { describe, expect, it } from 'vitest';
import { ApiError, extractErrorMessage } from './apiError';

describe('extractErrorMessage', () => {
  it.each([
    ['an empty body', '', ''],
    [
      'detail wins over errors and title',
      '{"detail":"Trade not found","errors":[{"message":"x"}],"title":"Not Found"}',
      'Trade not found',
    ],
    [
      'two errors are joined with a comma',
      '{"errors":[{"message":"price must be positive"},{"message":"quantity is required"}]}',
      'price must be positive, quantity is required',
    ],
    ['errors come before title', '{"errors":[{"message":"bad symbol"}],"title":"Bad Request"}', 'bad symbol'],
    ['an empty detail falls through to title', '{"detail":"","title":"Conflict"}', 'Conflict'],
    ['an empty errors array and no title keep the body', '{"errors":[]}', '{"errors":[]}'],
    ['an empty errors array falls through to title', '{"errors":[],"title":"Unprocessable"}', 'Unprocessable'],
    ['JSON without any known field is the whole body', '{"code":42}', '{"code":42}'],
    ['a JSON array is the whole body', '[1,2]', '[1,2]'],
    ['a JSON text value is the whole body', '"oops"', '"oops"'],
    ['plain text comes as it is', 'Service Unavailable\n', 'Service Unavailable\n'],
    ['broken JSON comes as it is', '{"detail":', '{"detail":'],
  ])('%s', (_case, body, expected) => {
    expect(extractErrorMessage(body)).toBe(expected);
  });
});

describe('ApiError', () => {
  it('is a standard error with its name, status and message', () => {
    const error = new ApiError(409, 'Email already registered');
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('ApiError');
    expect(error.status).toBe(409);
    expect(error.message).toBe('Email already registered');
  });
});
