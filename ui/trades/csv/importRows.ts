import type { MarketType, TradeCreateRequest } from '../../api/trades';
import { splitCsvLine, splitCsvRecords } from './csvText';
import { IMPORT_FIELDS, type ColumnMapping, type ImportField, sameHeader } from './importMapping';

/** One importable row of a file, every value as text. */
export type ImportRow = Record<ImportField, string>;

/** A row with its number in the file: the first record after the header is row 1. */
export type NumberedImportRow = { rowNumber: number; row: ImportRow };

export type ParsedImport = {
  /** The importable rows, in file order. */
  rows: NumberedImportRow[];
  /** Rows left out because their symbol, price or quantity is empty. */
  skipped: number;
  /** The row where a quoted cell opens and never closes; it swallows the rest of the file. */
  unclosedQuoteRow?: number;
};

const DEFAULTS = { side: 'long', market_type: 'spot', exchange: 'Unknown' } as const;

function columnIndexes(header: string, mapping: ColumnMapping): Partial<Record<ImportField, number>> {
  const cells = splitCsvLine(header).map((cell) => cell.trim());
  const indexes: Partial<Record<ImportField, number>> = {};
  for (const { field } of IMPORT_FIELDS) {
    const mapped = mapping[field];
    if (mapped === undefined) continue;
    const index = cells.findIndex((cell) => sameHeader(cell, mapped));
    if (index >= 0) indexes[field] = index;
  }
  return indexes;
}

function readRow(
  cells: string[],
  indexes: Partial<Record<ImportField, number>>,
  nowIso: string,
): ImportRow | undefined {
  const value = (field: ImportField): string => {
    const index = indexes[field];
    return index === undefined ? '' : (cells[index] ?? '').trim();
  };
  const symbol = value('symbol');
  const price = value('price');
  const quantity = value('quantity');
  if (symbol === '' || price === '' || quantity === '') return undefined;
  return {
    symbol,
    side: value('side') || DEFAULTS.side,
    market_type: value('market_type') || DEFAULTS.market_type,
    exchange: value('exchange') || DEFAULTS.exchange,
    price,
    quantity,
    executed_at: value('executed_at') || nowIso,
  };
}

/**
 * Reads the rows of a CSV text through a column mapping. Blank lines are
 * dropped; a row without symbol, price or quantity is skipped; empty side,
 * market type, exchange and time take "long", "spot", "Unknown" and `now`.
 * Values are not checked further: the service judges them row by row.
 */
export function parseImportRows(text: string, mapping: ColumnMapping, now: Date = new Date()): ParsedImport {
  const { records, unclosedQuote } = splitCsvRecords(text.trim());
  const lines = records.filter((record) => record.trim() !== '');
  const result: ParsedImport = { rows: [], skipped: 0 };
  const header = lines[0];
  if (header === undefined || lines.length < 2) return result;
  if (unclosedQuote) {
    result.unclosedQuoteRow = lines.length - 1;
    lines.pop();
  }
  const indexes = columnIndexes(header, mapping);
  const nowIso = now.toISOString();
  for (let i = 1; i < lines.length; i++) {
    const row = readRow(splitCsvLine(lines[i] ?? ''), indexes, nowIso);
    if (row === undefined) result.skipped++;
    else result.rows.push({ rowNumber: i, row });
  }
  return result;
}

/** The create request of one imported row: a single entry leg without fees, and nothing else. */
export function importRowToRequest(row: ImportRow): TradeCreateRequest {
  return {
    symbol: row.symbol,
    side: row.side,
    // Sent as written in the file; the service refuses anything but spot or futures.
    market_type: row.market_type as MarketType,
    exchange: row.exchange,
    legs: [{ leg_type: 'entry', price: row.price, quantity: row.quantity, fees: '0', executed_at: row.executed_at }],
  };
}
