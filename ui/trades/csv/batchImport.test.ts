import { describe, expect, it } from 'vitest';
import { ApiError } from '../../api/apiError';
import type { ImportedTradeRequest, TradeImportReply } from '../../api/imports';
import { ImportStopped, rowRequests, sendTradeBatches } from './batchImport';
import { parseImportRows } from './importRows';

const mapping = { symbol: 'symbol', price: 'price', quantity: 'quantity', executed_at: 'time' };

function requestsOf(text: string, now: Date) {
  return rowRequests(parseImportRows(text, mapping, now).rows, parseImportRows(text, mapping, new Date(0)).rows);
}

describe('rows sent in batches', () => {
  it('gives a row the same source id on every import, also when it has no time', () => {
    const text = 'symbol,price,quantity,time\nBTC/USDT,1.50,1,\nBTC/USDT,1.5,1,\nETH/USDT,2,2,2026-03-01T10:00:00Z';
    const first = requestsOf(text, new Date('2026-03-01T10:00:00Z'));
    const later = requestsOf(text, new Date('2026-04-01T10:00:00Z'));
    expect(later.map((entry) => entry.request.source_id)).toEqual(first.map((entry) => entry.request.source_id));
    expect(later[0]?.request.legs[0]?.executed_at).toBe('2026-04-01T10:00:00.000Z');
    // Rows 1 and 2 are the same trade written twice: both count, each once.
    expect(new Set(first.map((entry) => entry.request.source_id)).size).toBe(3);
  });

  it('notes the refused rows of a batch and sends the rest of it again without them', async () => {
    const text = ['symbol,price,quantity', 'A/USDT,1,1', 'BAD/USDT,-1,1', 'C/USDT,1,1', 'D/USDT,1,1'].join('\n');
    const requests = requestsOf(text, new Date());
    const sent: string[][] = [];
    const send = async (trades: ImportedTradeRequest[], dryRun: boolean): Promise<TradeImportReply> => {
      sent.push(trades.map((trade) => trade.symbol));
      const bad = trades.findIndex((trade) => trade.symbol === 'BAD/USDT');
      if (bad >= 0)
        throw new ApiError(422, 'refused', [
          { field: `trades[${bad}].legs[0].price`, message: 'must be a number greater than 0' },
          { field: `trades[${bad}].symbol`, message: 'is not listed' },
        ]);
      return {
        created: dryRun ? trades.length : trades.length - 1,
        trade_ids: [],
        duplicates: dryRun ? [] : [{ index: 0, trade_id: 'x' }],
      };
    };
    const progress: number[] = [];
    const summary = await sendTradeBatches(requests, send, false, (done) => progress.push(done), 2);
    // The second batch goes beside the first, so the order of sending is not fixed.
    expect([...sent].sort()).toEqual([['A/USDT'], ['A/USDT', 'BAD/USDT'], ['C/USDT', 'D/USDT']]);
    expect(summary).toEqual({
      created: 1,
      duplicates: 2,
      refused: [
        {
          rowNumber: 2,
          errors: [
            { field: 'legs[0].price', message: 'must be a number greater than 0' },
            { field: 'symbol', message: 'is not listed' },
          ],
        },
      ],
    });
    expect(progress).toEqual([2, 4]);
  });

  it.each([
    [true, 3],
    [false, 2],
  ])('with dry run %s sends at most %d batches at once, and adds their replies up in order', async (dryRun, most) => {
    const text = ['symbol,price,quantity', ...['A', 'B', 'C', 'D', 'E'].map((coin) => `${coin}/USDT,1,1`)].join('\n');
    let running = 0;
    let highest = 0;
    const send = async (trades: ImportedTradeRequest[]): Promise<TradeImportReply> => {
      running++;
      highest = Math.max(highest, running);
      // Later batches answer sooner, so replies come back out of order.
      await new Promise((resolve) => setTimeout(resolve, trades[0]?.symbol === 'A/USDT' ? 20 : 1));
      running--;
      return { created: trades.length, trade_ids: [], duplicates: [] };
    };
    const progress: number[] = [];
    const summary = await sendTradeBatches(
      requestsOf(text, new Date()),
      send,
      dryRun,
      (done) => progress.push(done),
      1,
    );
    expect(highest).toBe(most);
    expect(summary.created).toBe(5);
    expect(progress).toEqual([1, 2, 3, 4, 5]);
  });

  it('passes on a failure of a dry run that names no row, such as an unreachable service', async () => {
    const requests = requestsOf('symbol,price,quantity\nA/USDT,1,1', new Date());
    await expect(
      sendTradeBatches(requests, async () => Promise.reject(new TypeError('Failed to fetch')), true),
    ).rejects.toThrow('Failed to fetch');
  });

  it('stops an import at the first batch not known to be stored, though a later one was', async () => {
    const text = ['symbol,price,quantity', ...['A', 'B', 'C', 'D', 'E'].map((coin) => `${coin}/USDT,1,1`)].join('\n');
    const stored: string[] = [];
    const send = async (trades: ImportedTradeRequest[]): Promise<TradeImportReply> => {
      const symbol = trades[0]?.symbol ?? '';
      // B fails only after the batches sent beside it are stored.
      await new Promise((resolve) => setTimeout(resolve, symbol === 'B/USDT' ? 20 : 1));
      if (symbol === 'B/USDT') throw new TypeError('Failed to fetch');
      stored.push(symbol);
      return { created: trades.length, trade_ids: [], duplicates: [] };
    };
    const stop = await sendTradeBatches(requestsOf(text, new Date()), send, false, undefined, 1).catch(
      (error: unknown) => error,
    );
    expect(stored).toEqual(['A/USDT', 'C/USDT', 'D/USDT', 'E/USDT']);
    expect(stop).toBeInstanceOf(ImportStopped);
    expect((stop as ImportStopped).resumeAt).toBe(1);
    expect((stop as ImportStopped).failure).toBeInstanceOf(TypeError);
  });
});
