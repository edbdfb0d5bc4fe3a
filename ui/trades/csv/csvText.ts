/**
 * Splits one CSV record into its cells. A double quote opens or closes a quoted
 * section anywhere in a cell and is not part of it; inside a quoted section a
 * doubled double quote stands for one. Commas outside quoted sections end a cell.
 */
export function splitCsvLine(line: string): string[] {
  // Most lines of a long file quote nothing; they need no walk.
  if (!line.includes('"')) return line.split(',');
  const cells: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const ch = line[i];
    if (ch === '"') {
      if (quoted && line[i + 1] === '"') {
        cell += '"';
        i++;
      } else {
        quoted = !quoted;
      }
    } else if (ch === ',' && !quoted) {
      cells.push(cell);
      cell = '';
    } else {
      cell += ch;
    }
  }
  cells.push(cell);
  return cells;
}

/** The records of a CSV text, and whether its last record ends inside a quoted section. */
export type CsvRecords = {
  records: string[];
  unclosedQuote: boolean;
};

/**
 * Cuts a CSV text into records at line feeds (a carriage return before one
 * belongs to the break). A line break inside a quoted section is part of its
 * cell, as our own export writes multi-line notes. The quote rules are those of
 * `splitCsvLine`: a doubled quote inside a quoted section leaves it quoted, so
 * a break lies inside a quoted section exactly when an odd number of quotes
 * precede it within the record.
 */
export function splitCsvRecords(text: string): CsvRecords {
  if (!text.includes('"')) return { records: text.split(/\r?\n/), unclosedQuote: false };
  const records: string[] = [];
  let start = 0;
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    if (ch === 34) {
      quoted = !quoted;
    } else if (ch === 10 && !quoted) {
      const end = i > start && text.charCodeAt(i - 1) === 13 ? i - 1 : i;
      records.push(text.slice(start, end));
      start = i + 1;
    }
  }
  records.push(text.slice(start));
  return { records, unclosedQuote: quoted };
}

/** The trimmed header cells of the first record of a CSV text; none when that record is empty. */
export function readCsvHeaders(text: string): string[] {
  const first = splitCsvRecords(text.trim()).records[0] ?? '';
  if (first === '') return [];
  return splitCsvLine(first).map((cell) => cell.trim());
}

const BYTE_ORDER_MARK = '\uFEFF';

/** A file's text without the byte-order mark some spreadsheet programs write first. */
export function withoutByteOrderMark(text: string): string {
  return text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
}
