import { describe, expect, it } from 'vitest';
import { ApiError } from '../../api/apiError';
import type { TradeCreateRequest } from '../../api/trades';
import { parseImportRows } from './importRows';
import { rowsToSend, sendImportRows } from './importRun';

const text = [
  'symbol,price,quantity',
  'A/USDT,1,1',
  ',2,2', // skipped: no symbol, but still row 2 of the file
  'B/USDT,-3,3', // the service refuses it
  'C/USDT,4,4',
].join('\n');
const mapping = { symbol: 'symbol', price: 'price', quantity: 'quantity' };

/** A journal service that refuses negative prices and remembers what it created. */
function journal() {
  const created: string[] = [];
  const create = async (request: TradeCreateRequest) => {
    if (Number(request.legs[0]?.price) <= 0) throw new ApiError(422, 'legs[0].price must be a number greater than 0');
    created.push(request.symbol);
  };
  return { created, create };
}

describe('an import that stops at a refused row', () => {
  it('creates the rows before it, names the file row and the service message, and resumes there without duplicates', async () => {
    const service = journal();
    const rows = parseImportRows(text, mapping).rows;

    const first = await sendImportRows(rowsToSend(rows), service.create);
    expect(first).toEqual({
      created: 1,
      failure: { rowNumber: 3, message: 'legs[0].price must be a number greater than 0' },
    });

    // Pressed again unchanged: the refused row is refused again, row 1 is not sent twice.
    const second = await sendImportRows(rowsToSend(rows, first.failure?.rowNumber), service.create);
    expect(second.created).toBe(0);
    expect(service.created).toEqual(['A/USDT']);

    // Rows read again (as after a change of the mapping) keep the resume point: it is a file row.
    const fixed = parseImportRows(text.replace('-3', '3'), mapping).rows;
    const third = await sendImportRows(rowsToSend(fixed, first.failure?.rowNumber), service.create);
    expect(third).toEqual({ created: 2 });
    expect(service.created).toEqual(['A/USDT', 'B/USDT', 'C/USDT']);
  });

  it('carries no message when the service was out of reach', async () => {
    const rows = parseImportRows('symbol,price,quantity\nA,1,1', mapping).rows;
    const result = await sendImportRows(rows, async () => {
      throw new TypeError('Failed to fetch');
    });
    expect(result).toEqual({ created: 0, failure: { rowNumber: 1 } });
  });

  it('sends strictly one row at a time and reports progress after each', async () => {
    const rows = parseImportRows('symbol,price,quantity\nA,1,1\nB,2,2\nC,3,3', mapping).rows;
    let outstanding = 0;
    let most = 0;
    const progress: number[] = [];
    await sendImportRows(
      rows,
      async () => {
        outstanding++;
        most = Math.max(most, outstanding);
        await new Promise((resolve) => setTimeout(resolve, 1));
        outstanding--;
      },
      (done) => progress.push(done),
    );
    expect(most).toBe(1);
    expect(progress).toEqual([1, 2, 3]);
  });
});
