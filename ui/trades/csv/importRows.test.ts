import { describe, expect, it } from 'vitest';
import type { ColumnMapping } from './importMapping';
import { importRowToRequest, parseImportRows } from './importRows';

const now = new Date('2026-06-28T10:00:00Z');
const full: ColumnMapping = {
  symbol: 'symbol',
  side: 'side',
  market_type: 'market_type',
  exchange: 'exchange',
  price: 'price',
  quantity: 'quantity',
  executed_at: 'executed_at',
};
const header = 'symbol,side,market_type,exchange,price,quantity,executed_at';

function rowsOf(text: string, mapping: ColumnMapping = full) {
  return parseImportRows(text, mapping, now).rows.map((entry) => [entry.rowNumber, entry.row]);
}

describe('parseImportRows', () => {
  it('reads every mapped value trimmed and numbers rows after the header', () => {
    const text = `${header}\nBTC/USDT, short ,futures,Bybit, 65000 ,0.1,2026-06-01T09:00:00Z`;
    expect(rowsOf(text)).toEqual([
      [
        1,
        {
          symbol: 'BTC/USDT',
          side: 'short',
          market_type: 'futures',
          exchange: 'Bybit',
          price: '65000',
          quantity: '0.1',
          executed_at: '2026-06-01T09:00:00Z',
        },
      ],
    ]);
  });

  it('fills empty side, market type, exchange and time with long, spot, Unknown and the moment of the import', () => {
    const [entry] = rowsOf(`${header}\nETH/USDT,,,,3000,2,`);
    expect(entry?.[1]).toMatchObject({
      side: 'long',
      market_type: 'spot',
      exchange: 'Unknown',
      executed_at: now.toISOString(),
    });
  });

  it('reads through a mapping of unusual headers, ignoring case and column order', () => {
    const text = 'Time,QTY,Avg Price,Direction,Pair\n2026-01-02,3,10.5,sell,SOL/USDT';
    const mapping: ColumnMapping = {
      symbol: 'pair',
      side: 'direction',
      price: 'avg price',
      quantity: 'qty',
      executed_at: 'time',
    };
    expect(rowsOf(text, mapping)).toEqual([
      [
        1,
        {
          symbol: 'SOL/USDT',
          side: 'sell',
          market_type: 'spot',
          exchange: 'Unknown',
          price: '10.5',
          quantity: '3',
          executed_at: '2026-01-02',
        },
      ],
    ]);
  });

  it.each([
    ['an empty price', `${header}\nBTC/USDT,long,spot,X,,1,\nETH/USDT,long,spot,X,5,1,`, 1, 1],
    ['an empty symbol or quantity', `${header}\n ,long,spot,X,5,1,\nA,long,spot,X,5, ,`, 0, 2],
    ['a line too short for the price column', `${header}\nBTC/USDT,long`, 0, 1],
    ['a row of empty cells', `${header}\n,,,,,,`, 0, 1],
  ])('skips and counts a row with %s', (_case, text, rows, skipped) => {
    const parsed = parseImportRows(text, full, now);
    expect([parsed.rows.length, parsed.skipped]).toEqual([rows, skipped]);
  });

  it('drops blank lines without counting them as rows', () => {
    const parsed = parseImportRows(`\n${header}\r\n\r\nA,,,,1,1,\n   \nB,,,,2,2,\n\n`, full, now);
    expect(parsed.rows.map((entry) => [entry.rowNumber, entry.row.symbol])).toEqual([
      [1, 'A'],
      [2, 'B'],
    ]);
    expect(parsed.skipped).toBe(0);
  });

  it.each([
    ['a header only', header],
    ['an empty text', ''],
  ])('gives no rows for %s', (_case, text) => {
    expect(parseImportRows(text, full, now)).toEqual({ rows: [], skipped: 0 });
  });

  it('gives no rows when a required field has no column', () => {
    const { symbol: _dropped, ...withoutSymbol } = full;
    const parsed = parseImportRows(`${header}\nBTC/USDT,long,spot,X,1,1,`, withoutSymbol, now);
    expect(parsed.rows).toEqual([]);
  });

  it('keeps a quoted multi-line note inside its row, so the next line is a row of its own', () => {
    const text = 'symbol,price,quantity,journal\n"BTC/USDT",1,2,"first line\nsecond, with comma"\nETH/USDT,3,4,';
    const parsed = parseImportRows(text, { symbol: 'symbol', price: 'price', quantity: 'quantity' }, now);
    expect(parsed.rows.map((entry) => [entry.rowNumber, entry.row.symbol])).toEqual([
      [1, 'BTC/USDT'],
      [2, 'ETH/USDT'],
    ]);
  });

  it('reports the row whose quoted cell never closes and leaves it out', () => {
    const parsed = parseImportRows('symbol,price,quantity\nA,1,1\nB,"2,1\nC,3,3', full, now);
    expect(parsed.rows.map((entry) => entry.row.symbol)).toEqual(['A']);
    expect(parsed.unclosedQuoteRow).toBe(2);
  });
});

describe('importRowToRequest', () => {
  it('sends one entry leg with zero fees and no other key', () => {
    const request = importRowToRequest({
      symbol: 'BTC/USDT',
      side: 'long',
      market_type: 'spot',
      exchange: 'Binance',
      price: '65000',
      quantity: '0.1',
      executed_at: '2026-06-28T10:00:00Z',
    });
    expect(JSON.parse(JSON.stringify(request))).toEqual({
      symbol: 'BTC/USDT',
      side: 'long',
      market_type: 'spot',
      exchange: 'Binance',
      legs: [{ leg_type: 'entry', price: '65000', quantity: '0.1', fees: '0', executed_at: '2026-06-28T10:00:00Z' }],
    });
  });
});
