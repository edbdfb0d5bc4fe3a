/**
 * How the screens read a reply the document describes. The document says what our service writes;
 * the screens also read what other versions of it write: a decimal that comes as a JSON number (the
 * `Decimals` keys) and a field that is missing or null, for which a screen shows its default (the
 * `Defaulted` keys; their text is any text, not only the values ours writes). The keys must be the
 * document's, so a field renamed there breaks the type check of every screen that reads it.
 */
export type AsRead<T, Decimals extends keyof T = never, Defaulted extends keyof T = never> = {
  [K in Exclude<keyof T, Defaulted>]: T[K] | (K extends Decimals ? number : never);
} & {
  [K in Defaulted]?: AnyText<T[K]> | (K extends Decimals ? number : never) | null;
};

type AnyText<V> = V extends string ? string : V;

/** A list reply: the rows under `data`; every caller reads a missing `data` as no rows. */
export type ListEnvelope<Row> = { data?: Row[] | null };

/** One row of a reply the document lists under `data`. */
export type DataRow<Reply extends { data: unknown[] }> = Reply['data'][number];

/** `T` with the `Keys` fields optional: what the screens read in their absence. */
export type Optional<T, Keys extends keyof T> = Omit<T, Keys> & Partial<Pick<T, Keys>>;
