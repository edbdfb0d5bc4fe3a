/** The trade fields an imported row can fill, in the mapper's order. */
export const IMPORT_FIELDS = [
  { field: 'symbol', required: true },
  { field: 'side', required: false },
  { field: 'market_type', required: false },
  { field: 'exchange', required: false },
  { field: 'price', required: true },
  { field: 'quantity', required: true },
  { field: 'executed_at', required: false },
] as const;

export type ImportField = (typeof IMPORT_FIELDS)[number]['field'];

/** Header names recognised for each field, compared without regard to case. */
export const IMPORT_HEADER_ALIASES: Readonly<Record<ImportField, readonly string[]>> = {
  symbol: ['symbol', 'pair', 'market'],
  side: ['side', 'direction', 'type'],
  market_type: ['market_type', 'market', 'type'],
  exchange: ['exchange', 'platform', 'source'],
  price: ['price', 'entry', 'avg price'],
  quantity: ['quantity', 'qty', 'amount', 'size'],
  executed_at: ['executed_at', 'time', 'date', 'timestamp', 'opened_at'],
};

/** For each field, the file header it reads from; a missing field is skipped. */
export type ColumnMapping = Partial<Record<ImportField, string>>;

export const REQUIRED_IMPORT_FIELDS: readonly ImportField[] = IMPORT_FIELDS.filter((entry) => entry.required).map(
  (entry) => entry.field,
);

export function sameHeader(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase();
}

/**
 * Maps each field to the first header, in file order, that is one of the
 * field's recognised names. The file's spelling of the header is kept.
 */
export function autoMapColumns(headers: readonly string[]): ColumnMapping {
  const mapping: ColumnMapping = {};
  for (const { field } of IMPORT_FIELDS) {
    const aliases = IMPORT_HEADER_ALIASES[field];
    const header = headers.find((candidate) => aliases.some((alias) => sameHeader(candidate, alias)));
    if (header !== undefined) mapping[field] = header;
  }
  return mapping;
}

/** Whether every required field reads from a column. */
export function hasRequiredColumns(mapping: ColumnMapping): boolean {
  return REQUIRED_IMPORT_FIELDS.every((field) => mapping[field] !== undefined);
}
