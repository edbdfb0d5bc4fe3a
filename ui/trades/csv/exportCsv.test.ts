import { offDescription } from '../../test/offDescription';
import { describe, expect, it } from 'vitest';
import type { Trade } from '../../api/trades';
import { trade as storedTrade } from '../../test/fakeService';
import { exportFileName, quoteCsvField, tradesToCsv } from './exportCsv';
import { splitCsvLine, splitCsvRecords } from './csvText';

function trade(overrides: Partial<Trade> = {}): Trade {
  return storedTrade({
    id: 't1',
    market_type: 'spot',
    status: 'closed',
    pnl: '12.5',
    opened_at: '2026-06-27T10:00:00.000Z',
    closed_at: '2026-06-28T10:00:00.000Z',
    journal: 'fine',
    ...overrides,
  });
}

describe('quoteCsvField', () => {
  it.each([
    ['plain', 'plain'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['line\nbreak', '"line\nbreak"'],
    ['carriage\rreturn', '"carriage\rreturn"'],
    ['', ''],
  ])('%j → %j', (text, cell) => {
    expect(quoteCsvField(text)).toBe(cell);
  });
});

describe('tradesToCsv', () => {
  it('writes the header and one line per trade, with empty fields for missing values and no final break', () => {
    const text = tradesToCsv([trade(), trade({ status: 'open', pnl: null, closed_at: null, journal: undefined })]);
    expect(text).toBe(
      'symbol,side,market_type,exchange,status,pnl,opened_at,closed_at,journal\n' +
        'BTC/USDT,long,spot,Binance,closed,12.5,2026-06-27T10:00:00.000Z,2026-06-28T10:00:00.000Z,fine\n' +
        'BTC/USDT,long,spot,Binance,open,,2026-06-27T10:00:00.000Z,,',
    );
  });

  it('writes a P&L the service sent as a number as written', () => {
    expect(tradesToCsv([trade({ pnl: offDescription(-3.25) })]).split('\n')[1]).toContain(',-3.25,');
  });

  it('quotes a multi-line journal so that reading the file back gives the trade whole', () => {
    const journal = 'Pre-trade: "breakout", 4H\n\nPost-close: took profit';
    const { records } = splitCsvRecords(tradesToCsv([trade({ journal }), trade({ symbol: 'ETH/USDT' })]));
    expect(records).toHaveLength(3);
    expect(splitCsvLine(records[1] ?? '')[8]).toBe(journal);
    expect(splitCsvLine(records[2] ?? '')[0]).toBe('ETH/USDT');
  });

  it('quotes a free-text exchange holding a comma instead of shifting the columns', () => {
    const [, line] = tradesToCsv([trade({ exchange: 'Kraken, EU' })]).split('\n');
    expect(splitCsvLine(line ?? '')).toHaveLength(9);
    expect(splitCsvLine(line ?? '')[3]).toBe('Kraken, EU');
  });

  it('writes only the header for an empty journal', () => {
    expect(tradesToCsv([])).toBe('symbol,side,market_type,exchange,status,pnl,opened_at,closed_at,journal');
  });
});

describe('exportFileName', () => {
  it.each([
    ['2026-06-28T10:00:00Z', 'keldra-trades-2026-06-28.csv'],
    // Late evening west of UTC is already the next day in UTC.
    ['2026-06-28T23:30:00-05:00', 'keldra-trades-2026-06-29.csv'],
  ])('%s → %s', (moment, name) => {
    expect(exportFileName(new Date(moment))).toBe(name);
  });
});
