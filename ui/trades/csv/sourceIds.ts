/**
 * The `source_id` of an imported row: the exchange's own id of the execution where
 * the file has one, else a digest of the row's normalised content with its
 * occurrence among identical rows of the file. A later export that overlaps an
 * earlier one gives the same ids for the rows both hold, and two identical rows of
 * one file stay two.
 */

/** A decimal without the zeros that do not count: "0.01000000" and "0.01" read alike. */
export function normalDecimal(text: string): string {
  let value = text.trim().replace(/^\+/, '');
  if (value.includes('.')) value = value.replace(/0+$/, '').replace(/\.$/, '');
  value = value.replace(/^(-?)0+(?=\d)/, '$1');
  return value === '-0' || value === '' ? '0' : value;
}

// cyrb53: a fast, well-mixed 53-bit string hash; two seeds give 106 bits, ample against
// collisions among the rows of one account.
function cyrb53(text: string, seed: number): number {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ ch, 2654435761);
    h2 = Math.imul(h2 ^ ch, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 4294967296 * (2097151 & h2) + (h1 >>> 0);
}

/** A digest of a text as 28 hexadecimal digits. */
export function digest(text: string): string {
  return cyrb53(text, 1).toString(16).padStart(14, '0') + cyrb53(text, 2).toString(16).padStart(14, '0');
}

/**
 * Source ids for rows in file order. `key` is a row's normalised content; `exchangeId`
 * the exchange's id of it, when the file has one; `scope` what the ids are unique
 * within (an exchange's ids count per exchange, market and pair).
 */
export function sourceIdsOf<Row>(
  rows: readonly Row[],
  key: (row: Row) => string,
  scope: (row: Row) => string,
  exchangeId: (row: Row) => string | undefined = () => undefined,
): string[] {
  const seen = new Map<string, number>();
  return rows.map((row) => {
    const id = exchangeId(row);
    if (id !== undefined && id !== '') return `${scope(row)}:${id}`;
    const content = key(row);
    const occurrence = (seen.get(content) ?? 0) + 1;
    seen.set(content, occurrence);
    return `${scope(row)}:row:${digest(content)}:${occurrence}`;
  });
}
