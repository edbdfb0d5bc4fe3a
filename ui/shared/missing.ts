/** What every formatter shows for a value that is absent or not a number. */
export const MISSING_VALUE = '—';
