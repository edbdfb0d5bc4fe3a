import { describe, expect, it } from 'vitest';
import { readCsvHeaders, splitCsvLine, splitCsvRecords, withoutByteOrderMark } from './csvText';

describe('splitCsvLine', () => {
  it.each([
    ['plain cells', 'a,b,c', ['a', 'b', 'c']],
    ['a quoted comma stays in its cell', '"a,b",c', ['a,b', 'c']],
    ['a doubled quote inside quotes reads as one', '"say ""hi""",x', ['say "hi"', 'x']],
    ['quoting may start inside a cell', 'ab"c,d"e,f', ['abc,de', 'f']],
    ['empty cells are kept, the last one too', ',a,,', ['', 'a', '', '']],
    ['a line break inside quotes is part of the cell', '"one\ntwo",3', ['one\ntwo', '3']],
    ['semicolons and tabs are no delimiters', 'a;b\tc', ['a;b\tc']],
    ['an empty quoted cell is empty', '"",x', ['', 'x']],
  ])('%s', (_case, line, cells) => {
    expect(splitCsvLine(line)).toEqual(cells);
  });
});

describe('splitCsvRecords', () => {
  it.each([
    ['line feeds and CRLF both end a record', 'a,b\r\nc,d\ne,f', ['a,b', 'c,d', 'e,f'], false],
    ['a quoted cell keeps its line breaks', 'h\n"x\ny",1\nz,2', ['h', '"x\ny",1', 'z,2'], false],
    ['doubled quotes do not end a quoted section', 'h\n"a ""b""\nc",1\nd', ['h', '"a ""b""\nc",1', 'd'], false],
    ['a quote never closed swallows the rest and is reported', 'h\n"a,1\nb,2', ['h', '"a,1\nb,2'], true],
  ])('%s', (_case, text, records, unclosedQuote) => {
    expect(splitCsvRecords(text)).toEqual({ records, unclosedQuote });
  });
});

describe('readCsvHeaders', () => {
  it.each([
    ['trims the text and every cell', '\n\n  Pair , Qty ,"Avg Price"\r\nBTC,1,2', ['Pair', 'Qty', 'Avg Price']],
    ['reads only the first line', 'a,b\nc,d,e', ['a', 'b']],
    ['an empty text has no headers', '   \n  ', []],
  ])('%s', (_case, text, headers) => {
    expect(readCsvHeaders(text)).toEqual(headers);
  });
});

describe('withoutByteOrderMark', () => {
  it('drops a leading mark only', () => {
    expect(withoutByteOrderMark('\uFEFFsymbol,price')).toBe('symbol,price');
    expect(withoutByteOrderMark('symbol,\uFEFF')).toBe('symbol,\uFEFF');
  });
});
