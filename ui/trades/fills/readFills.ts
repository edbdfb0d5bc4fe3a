import { splitCsvLine } from '../csv/csvText';
import type { TimeBasis } from './exchangeValues';
import {
  exchangeFormat,
  fileLines,
  headerLineOf,
  type ExchangeFormatId,
  type FillValues,
  type RowCells,
  type RowProblem,
} from './fileFormats';
import { normalDecimal, sourceIdsOf } from '../csv/sourceIds';

/** A fill as the service takes it. */
export type ImportFill = FillValues & { source_id: string };

/** A fill with its row in the file: the first row after the header is row 1. */
export type NumberedFill = { rowNumber: number; fill: ImportFill };
export type RefusedRow = { rowNumber: number; problem: RowProblem };

export type ReadFills = {
  /** False when the file has no header line of the format. */
  headerFound: boolean;
  /** Whether the file states the zone of its times; when not, they are read in the chosen zone. */
  statesZone: boolean;
  fills: NumberedFill[];
  refused: RefusedRow[];
  /** Rows that hold nothing to import, such as transfers. */
  skipped: number;
};

function cellsOf(header: readonly string[], line: string): RowCells {
  const cells = splitCsvLine(line);
  return (...names: string[]) => {
    for (const name of names) {
      const index = header.indexOf(name.toLowerCase());
      if (index >= 0) return (cells[index] ?? '').trim();
    }
    return '';
  };
}

/** The content that tells two fills apart when the file gives no id. */
function fillKey(fill: FillValues): string {
  return [
    fill.side,
    normalDecimal(fill.price),
    normalDecimal(fill.quantity),
    normalDecimal(fill.fee),
    fill.fee_asset,
    fill.executed_at,
  ].join('|');
}

/**
 * Reads the fills of an exchange file. Times without a zone in the file are read in
 * `zone`, the trader's choice (the account's time zone unless changed).
 */
export function readFills(text: string, formatId: ExchangeFormatId, zone: string): ReadFills {
  const format = exchangeFormat(formatId);
  const lines = fileLines(text);
  const headerAt = headerLineOf(lines, format);
  const result: ReadFills = { headerFound: headerAt >= 0, statesZone: false, fills: [], refused: [], skipped: 0 };
  if (headerAt < 0) return result;
  const headerLine = lines[headerAt] ?? '';
  const stated = format.statedBasis(headerLine, lines.slice(0, headerAt));
  result.statesZone = stated !== undefined;
  const basis: TimeBasis = stated ?? { zone };
  const header = splitCsvLine(headerLine).map((cell) => cell.trim().toLowerCase());
  const read: { rowNumber: number; fill: FillValues; tradeId?: string }[] = [];
  for (let i = headerAt + 1; i < lines.length; i++) {
    const rowNumber = i - headerAt;
    const row = format.readRow(cellsOf(header, lines[i] ?? ''), basis);
    if (row === 'skip') result.skipped++;
    else if ('problem' in row) result.refused.push({ rowNumber, problem: row.problem });
    else read.push({ rowNumber, ...row });
  }
  const ids = sourceIdsOf(
    read,
    (row) => fillKey(row.fill),
    (row) => `${row.fill.exchange}:${row.fill.market_type}:${row.fill.symbol}`.toLowerCase(),
    (row) => row.tradeId,
  );
  result.fills = read.map((row, index) => ({
    rowNumber: row.rowNumber,
    fill: { ...row.fill, source_id: ids[index] ?? '' },
  }));
  return result;
}
