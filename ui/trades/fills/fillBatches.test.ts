import { describe, expect, it } from 'vitest';
import type { FillImportReply, FillRequest } from '../../api/imports';
import { fillBatches, sendFillBatches, splitMarkets } from './fillBatches';
import type { NumberedFill } from './readFills';

function fill(rowNumber: number, symbol: string, minute: number): NumberedFill {
  return {
    rowNumber,
    fill: {
      source_id: `s${rowNumber}`,
      symbol,
      market_type: 'spot',
      exchange: 'Binance',
      side: 'buy',
      price: '1',
      quantity: '1',
      fee: '0',
      fee_asset: 'USDT',
      executed_at: new Date(Date.UTC(2026, 2, 1, 0, minute)).toISOString(),
    },
  };
}

const rowsOf = (batches: NumberedFill[][]) => batches.map((batch) => batch.map((entry) => entry.rowNumber));

describe('fill batches', () => {
  it.each([
    [
      'markets that fit stay whole, each in execution order',
      [fill(1, 'A/USDT', 3), fill(2, 'B/USDT', 1), fill(3, 'A/USDT', 2), fill(4, 'B/USDT', 0)],
      3,
      [
        [3, 1],
        [4, 2],
      ],
    ],
    ['small markets share a batch', [fill(1, 'A/USDT', 0), fill(2, 'B/USDT', 0), fill(3, 'C/USDT', 0)], 3, [[1, 2, 3]]],
    [
      'a market larger than a batch is cut in execution order',
      [fill(1, 'A/USDT', 4), fill(2, 'A/USDT', 3), fill(3, 'A/USDT', 2), fill(4, 'A/USDT', 1), fill(5, 'A/USDT', 0)],
      2,
      [[5, 4], [3, 2], [1]],
    ],
  ])('%s', (_name, fills, max, expected) => {
    const batches = fillBatches(fills, max);
    expect(rowsOf(batches)).toEqual(expected);
    expect(batches.every((batch) => batch.length <= max)).toBe(true);
  });

  it('names the markets a preview reads in more than one batch, with their fills', () => {
    const fills = [
      ...[0, 1, 2, 3, 4].map((minute) => fill(minute + 1, 'A/USDT', minute)),
      fill(6, 'B/USDT', 0),
      fill(7, 'C/USDT', 0),
    ];
    expect(splitMarkets(fillBatches(fills, 2))).toEqual([{ symbol: 'A/USDT', fills: 5 }]);
    expect(splitMarkets(fillBatches(fills, 5))).toEqual([]);
  });

  it('adds up the replies and names the unmatched fills by their rows', async () => {
    const batches = [[fill(7, 'A/USDT', 0), fill(3, 'A/USDT', 1)], [fill(5, 'B/USDT', 0)]];
    const replies: FillImportReply[] = [
      {
        fills_new: 1,
        fills_duplicate: 0,
        trades_created: 1,
        trades_continued: 0,
        unmatched: [{ index: 1, reason: 'no_open_position' }],
        trade_ids: [],
      },
      { fills_new: 0, fills_duplicate: 1, trades_created: 0, trades_continued: 1, unmatched: [], trade_ids: [] },
    ];
    const sent: [FillRequest[], boolean][] = [];
    const progress: number[] = [];
    const summary = await sendFillBatches(
      batches,
      async (fills, dryRun) => {
        sent.push([fills, dryRun]);
        return replies[sent.length - 1] as FillImportReply;
      },
      true,
      (count) => progress.push(count),
    );
    expect(summary).toEqual({
      fillsNew: 1,
      fillsDuplicate: 1,
      tradesCreated: 1,
      tradesContinued: 1,
      unmatched: [{ rowNumber: 3, reason: 'no_open_position' }],
    });
    expect(sent.map(([fills, dryRun]) => [fills.map((f) => f.source_id), dryRun])).toEqual([
      [['s7', 's3'], true],
      [['s5'], true],
    ]);
    expect(progress).toEqual([2, 3]);
  });
});
