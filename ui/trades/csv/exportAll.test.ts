import { describe, expect, it } from 'vitest';
import type { Trade } from '../../api/trades';
import { trade } from '../../test/fakeService';
import { splitCsvLine, splitCsvRecords } from './csvText';
import { tradesToCsv } from './exportCsv';
import { EXPORT_PIECE_TRADES, exportAllTradesCsv, type TradeExportReader } from './exportAll';

/** Runs the export into a string: the text of the file it writes, and the count it returns. */
async function exportToText(readAll: TradeExportReader, onProgress?: (written: number) => void) {
  const pieces: string[] = [];
  const count = await exportAllTradesCsv(readAll, (piece) => pieces.push(piece), onProgress);
  return { text: pieces.join(''), count, pieces };
}

function storedTrades(count: number): Trade[] {
  return Array.from({ length: count }, (_, i) =>
    trade({
      id: `t${i}`,
      symbol: `SYM${i}/USDT`,
      market_type: 'spot',
      status: 'open',
      opened_at: '2026-06-28T10:00:00.000Z',
      journal: i % 7 === 0 ? `note ${i}\nwith, a second line` : '',
    }),
  );
}

describe('exportAllTradesCsv', () => {
  it('writes every trade of the one reply, far beyond a page, in list order and in pieces', async () => {
    const trades = storedTrades(2 * EXPORT_PIECE_TRADES + 450);
    let calls = 0;
    const progress: number[] = [];
    const { text, count, pieces } = await exportToText(
      async () => {
        calls++;
        return trades;
      },
      (done) => progress.push(done),
    );
    expect(calls).toBe(1);
    expect(text).toBe(tradesToCsv(trades));
    const { records } = splitCsvRecords(text);
    expect(count).toBe(trades.length);
    expect(records).toHaveLength(trades.length + 1);
    expect(records.slice(1).map((record) => splitCsvLine(record)[0])).toEqual(trades.map((trade) => trade.symbol));
    expect(pieces).toHaveLength(4);
    expect(progress).toEqual([EXPORT_PIECE_TRADES, 2 * EXPORT_PIECE_TRADES, trades.length]);
  });

  it('writes the header alone for an empty journal', async () => {
    const { text, count } = await exportToText(async () => []);
    expect([text, count]).toEqual(['symbol,side,market_type,exchange,status,pnl,opened_at,closed_at,journal', 0]);
  });

  it('fails as a whole, writing nothing, when the read fails', async () => {
    const pieces: string[] = [];
    await expect(
      exportAllTradesCsv(
        async () => Promise.reject(new Error('HTTP 500')),
        (piece) => pieces.push(piece),
      ),
    ).rejects.toThrow('HTTP 500');
    expect(pieces).toEqual([]);
  });
});
