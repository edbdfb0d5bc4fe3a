import { describe, expect, it } from 'vitest';
import { itemsPerRequest, MAX_IMPORT_BODY_BYTES } from './imports';

// {"id":"…"} around 998 bytes of text is 1,007 bytes, and a comma between items.
const ITEM_BYTES = 1008;

describe('items per import request', () => {
  it.each([
    ['short items fill the count', Array.from({ length: 10 }, () => ({ id: 'a' })), 5000, 5000],
    [
      'long items keep the body under the limit',
      [{ id: 'x'.repeat(998) }],
      5000,
      Math.floor(MAX_IMPORT_BODY_BYTES / ITEM_BYTES),
    ],
    ['characters count in bytes', [{ id: 'ş'.repeat(499) }], 5000, Math.floor(MAX_IMPORT_BODY_BYTES / ITEM_BYTES)],
    ['an item longer than a body still goes, alone', [{ id: 'x'.repeat(2_000_000) }], 5000, 1],
  ])('%s', (_name, items, max, expected) => {
    expect(itemsPerRequest(items, max)).toBe(expected);
  });
});
