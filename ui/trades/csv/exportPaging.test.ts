import { offDescription } from '../../test/offDescription';
import { describe, expect, it } from 'vitest';
import type { Trade, TradeListReply } from '../../api/trades';
import { trade } from '../serviceStub';
import { splitCsvLine, splitCsvRecords } from './csvText';
import { tradesToCsv } from './exportCsv';
import { exportAllTradesCsv, type TradePageReader } from './exportPaging';

/** Runs the export into a string: the text of the file it writes, and the count it returns. */
async function exportToText(readPage: TradePageReader, onProgress?: (written: number) => void) {
  const pieces: string[] = [];
  const count = await exportAllTradesCsv(readPage, (piece) => pieces.push(piece), onProgress);
  return { text: pieces.join(''), count };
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

/** A service holding `trades`, paging with cursors that are the offsets, as the service hands them out. */
function pagedService(trades: Trade[]): { readPage: TradePageReader; calls: [number, string | undefined][] } {
  const calls: [number, string | undefined][] = [];
  const readPage: TradePageReader = async (limit, cursor) => {
    calls.push([limit, cursor]);
    const start = cursor === undefined ? 0 : Number(cursor);
    const end = Math.min(start + limit, trades.length);
    const hasMore = end < trades.length;
    return {
      data: trades.slice(start, end),
      pagination: { has_more: hasMore, next_cursor: hasMore ? String(end) : null },
    };
  };
  return { readPage, calls };
}

describe('exportAllTradesCsv', () => {
  it('writes every stored trade, far beyond 200, in list order', async () => {
    const trades = storedTrades(450);
    const { readPage, calls } = pagedService(trades);
    const progress: number[] = [];
    const { text, count } = await exportToText(readPage, (done) => progress.push(done));
    expect(text).toBe(tradesToCsv(trades));
    const { records } = splitCsvRecords(text);
    expect(count).toBe(450);
    expect(records).toHaveLength(451);
    expect(records.slice(1).map((record) => splitCsvLine(record)[0])).toEqual(trades.map((trade) => trade.symbol));
    expect(calls).toEqual([
      [100, undefined],
      [100, '100'],
      [100, '200'],
      [100, '300'],
      [100, '400'],
    ]);
    expect(progress).toEqual([100, 200, 300, 400, 450]);
  });

  it('writes the header alone for an empty journal', async () => {
    const { text, count } = await exportToText(pagedService([]).readPage);
    expect([text, count]).toEqual(['symbol,side,market_type,exchange,status,pnl,opened_at,closed_at,journal', 0]);
  });

  it.each<[string, TradeListReply | undefined]>([
    ['has more but no next cursor', { data: storedTrades(3), pagination: { has_more: true, next_cursor: '' } }],
    ['has no data', offDescription({ pagination: { has_more: false } })],
  ])('stops after one page that %s', async (_case, reply) => {
    let calls = 0;
    const { count } = await exportToText(async () => {
      calls++;
      return reply ?? offDescription({});
    });
    expect(calls).toBe(1);
    expect(count).toBe(reply?.data?.length ?? 0);
  });

  it.each<[string, TradePageReader]>([
    [
      'a later page fails',
      async (_limit, cursor) => {
        if (cursor !== undefined) throw new Error('HTTP 500');
        return { data: storedTrades(100), pagination: { has_more: true, next_cursor: 'next' } };
      },
    ],
    ['a reply has no paging', async () => offDescription({ data: storedTrades(2) })],
    [
      'the service hands out the same cursor again',
      async () => ({ data: storedTrades(1), pagination: { has_more: true, next_cursor: 'again' } }),
    ],
  ])('fails as a whole when %s', async (_case, readPage) => {
    await expect(exportToText(readPage)).rejects.toThrow();
  });

  it('asks for the next page before writing the one in hand', async () => {
    const { readPage } = pagedService(storedTrades(250));
    const events: string[] = [];
    await exportAllTradesCsv(
      async (limit, cursor) => {
        events.push(`read ${cursor ?? 0}`);
        return readPage(limit, cursor);
      },
      (piece) => events.push(piece.startsWith('\n') ? 'write page' : 'write header'),
    );
    expect(events).toEqual([
      'read 0',
      'write header',
      'read 100',
      'write page',
      'read 200',
      'write page',
      'write page',
    ]);
  });
});
