import { describe, expect, it } from 'vitest';
import { ApiError } from '../../api/apiError';
import type { TradeCreateRequest } from '../../api/trades';
import { parseImportRows, type NumberedImportRow } from './importRows';
import { resumeAfterRun, rowsToSend, sendImportRows, type ImportRunResult } from './importRun';

const mapping = { symbol: 'symbol', price: 'price', quantity: 'quantity' };

/**
 * A file of `count` rows, each named R<row>; row 3 has no symbol and is left out.
 * A second name column, `ticker`, names every row but row 6.
 */
function fileText(count: number): string {
  const lines = ['symbol,price,quantity,ticker'];
  for (let row = 1; row <= count; row++)
    lines.push(`${row === 3 ? '' : `R${row}`},${row},1,${row === 6 ? '' : `R${row}`}`);
  return lines.join('\n');
}

const fileRows = (count: number) => parseImportRows(fileText(count), mapping).rows;

const rowOf = (request: TradeCreateRequest) => Number(request.symbol.slice(1));

type Outcome = 'created' | 'refused' | 'unreachable';

/**
 * A journal service whose replies the test hands out one at a time, in any order,
 * so it can say exactly which rows are in flight when a refusal arrives.
 */
function heldService() {
  const pending = new Map<number, (outcome: Outcome) => void>();
  const sent: number[] = [];
  let inFlight = 0;
  let mostInFlight = 0;
  const create = (request: TradeCreateRequest) =>
    new Promise<void>((resolve, reject) => {
      const row = rowOf(request);
      sent.push(row);
      mostInFlight = Math.max(mostInFlight, ++inFlight);
      pending.set(row, (outcome) => {
        pending.delete(row);
        inFlight--;
        if (outcome === 'created') resolve();
        else if (outcome === 'refused') reject(new ApiError(422, `row ${row} refused`));
        else reject(new TypeError('Failed to fetch'));
      });
    });
  return { create, sent, pending, mostInFlight: () => mostInFlight };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Runs an import against `heldService`, answering the rows in the order of `replies`. */
async function runHeld(rows: NumberedImportRow[], window: number, replies: [number, Outcome][]) {
  const service = heldService();
  const progress: number[] = [];
  const run = sendImportRows(rows, service.create, { window, onProgress: (created) => progress.push(created) });
  for (const [row, outcome] of replies) {
    await flush();
    const answer = service.pending.get(row);
    if (answer === undefined) throw new Error(`row ${row} is not in flight; in flight: ${[...service.pending.keys()]}`);
    answer(outcome);
  }
  await flush();
  expect([...service.pending.keys()]).toEqual([]);
  const result = await run;
  return { result, sent: service.sent, mostInFlight: service.mostInFlight(), progress };
}

describe('sendImportRows', () => {
  it.each<{
    name: string;
    rows: number;
    window: number;
    replies: [number, Outcome][];
    sent: number[];
    created: number[];
    failure?: { rowNumber: number; message?: string };
    mostInFlight: number;
  }>([
    {
      name: 'every row created, answers out of order',
      rows: 6,
      window: 2,
      replies: [
        [2, 'created'],
        [1, 'created'],
        [4, 'created'],
        [6, 'created'],
        [5, 'created'],
      ],
      sent: [1, 2, 4, 5, 6],
      created: [2, 1, 4, 6, 5],
      mostInFlight: 2,
    },
    {
      name: 'a refusal in the middle of a window: no new row starts, those in flight finish and count',
      rows: 8,
      window: 3,
      replies: [
        [1, 'created'],
        [4, 'refused'],
        [2, 'created'],
        [5, 'created'],
      ],
      sent: [1, 2, 4, 5],
      created: [1, 2, 5],
      failure: { rowNumber: 4, message: 'row 4 refused' },
      mostInFlight: 3,
    },
    {
      name: 'two refusals in one window, the later row first: the first in file order is named',
      rows: 8,
      window: 4,
      replies: [
        [5, 'refused'],
        [2, 'refused'],
        [4, 'created'],
        [1, 'created'],
      ],
      sent: [1, 2, 4, 5],
      created: [4, 1],
      failure: { rowNumber: 2, message: 'row 2 refused' },
      mostInFlight: 4,
    },
    {
      name: 'out of reach before a refusal of a later row: no message',
      rows: 4,
      window: 2,
      replies: [
        [2, 'refused'],
        [1, 'unreachable'],
      ],
      sent: [1, 2],
      created: [],
      failure: { rowNumber: 1 },
      mostInFlight: 2,
    },
    {
      name: 'a window of one sends strictly one row after another',
      rows: 4,
      window: 1,
      replies: [
        [1, 'created'],
        [2, 'created'],
        [4, 'refused'],
      ],
      sent: [1, 2, 4],
      created: [1, 2],
      failure: { rowNumber: 4, message: 'row 4 refused' },
      mostInFlight: 1,
    },
  ])('$name', async ({ rows, window, replies, sent, created, failure, mostInFlight }) => {
    const run = await runHeld(fileRows(rows), window, replies);
    expect(run.sent).toEqual(sent);
    expect(run.result.createdRows).toEqual(created);
    expect(run.result.failure).toEqual(failure);
    expect(run.mostInFlight).toBe(mostInFlight);
    expect(run.progress).toEqual(created.map((_, i) => i + 1));
  });

  it('sends nothing for no rows', async () => {
    const run = await runHeld([], 8, []);
    expect([run.sent, run.result]).toEqual([[], { createdRows: [] }]);
  });
});

describe('resuming an import', () => {
  it('sends only the rows not yet created, keeps them when the mapping changes, and forgets them once done', async () => {
    const rows = fileRows(8);
    const first = await runHeld(rows, 3, [
      [1, 'created'],
      [4, 'refused'],
      [2, 'created'],
      [5, 'created'],
    ]);
    const afterFirst = resumeAfterRun(undefined, first.result);
    expect(afterFirst).toEqual({ rowNumber: 4, message: 'row 4 refused', createdRows: new Set([1, 2, 5]) });

    // Pressed again unchanged: the refused row goes again and rows after it fill the window; 1, 2 and 5 never.
    const second = await runHeld(rowsToSend(rows, afterFirst?.createdRows), 3, [
      [4, 'refused'],
      [6, 'created'],
      [7, 'created'],
    ]);
    expect(second.sent).toEqual([4, 6, 7]);
    const afterSecond = resumeAfterRun(afterFirst?.createdRows, second.result);
    expect(afterSecond).toEqual({ rowNumber: 4, message: 'row 4 refused', createdRows: new Set([1, 2, 5, 6, 7]) });

    // Under another mapping the valid rows change, yet rows are still known by their file row.
    const remapped = parseImportRows(fileText(8), { ...mapping, symbol: 'ticker' }).rows;
    expect(rowsToSend(remapped, afterSecond?.createdRows).map((entry) => entry.row.symbol)).toEqual(['R3', 'R4', 'R8']);

    const third = await runHeld(rowsToSend(rows, afterSecond?.createdRows), 3, [
      [8, 'created'],
      [4, 'created'],
    ]);
    expect(third.sent).toEqual([4, 8]);
    expect(resumeAfterRun(afterSecond?.createdRows, third.result)).toBeUndefined();
  });

  it('starts afresh without a record of created rows', () => {
    const rows = fileRows(5);
    expect(rowsToSend(rows).map((entry) => entry.rowNumber)).toEqual([1, 2, 4, 5]);
    expect(resumeAfterRun(undefined, { createdRows: [] } satisfies ImportRunResult)).toBeUndefined();
  });

  it('creates every row exactly once over repeated presses while refusals arrive together', async () => {
    const rows = fileRows(200);
    const attempts = new Map<number, number>();
    const stored: number[] = [];
    // Every seventh row is refused on its first two tries; answers come back in a scrambled order.
    const create = async (request: TradeCreateRequest) => {
      const row = rowOf(request);
      const attempt = (attempts.get(row) ?? 0) + 1;
      attempts.set(row, attempt);
      await new Promise((resolve) => setTimeout(resolve, (row * 7) % 5));
      if (row % 7 === 0 && attempt <= 2) throw new ApiError(422, `row ${row} refused`);
      stored.push(row);
    };

    let resume = resumeAfterRun(undefined, await sendImportRows(rows, create));
    let presses = 1;
    while (resume !== undefined) {
      resume = resumeAfterRun(resume.createdRows, await sendImportRows(rowsToSend(rows, resume.createdRows), create));
      presses++;
      expect(presses).toBeLessThan(rows.length);
    }
    expect([...stored].sort((a, b) => a - b)).toEqual(rows.map((entry) => entry.rowNumber));
  });
});
