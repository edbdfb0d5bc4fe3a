import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pacedReport } from './pacedReport';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('pacedReport', () => {
  it('delivers the first report at once, then the latest one per interval, never an older one', () => {
    const delivered: [number, number][] = [];
    const started = Date.now();
    const pace = pacedReport<number>((value) => delivered.push([Date.now() - started, value]), 250);

    pace.report(1);
    vi.advanceTimersByTime(10);
    pace.report(2);
    pace.report(3);
    vi.advanceTimersByTime(300);
    pace.report(4);
    vi.advanceTimersByTime(100);
    pace.report(5);
    vi.advanceTimersByTime(1000);

    expect(delivered).toEqual([
      [0, 1],
      [250, 3],
      [500, 5],
    ]);
  });

  it('delivers nothing after stop, even a report that was waiting', () => {
    const deliver = vi.fn();
    const pace = pacedReport<number>(deliver, 250);
    pace.report(1);
    pace.report(2);
    pace.stop();
    vi.advanceTimersByTime(1000);
    expect(deliver.mock.calls).toEqual([[1]]);
  });
});
