import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useLatestLoad } from './useLatestLoad';

/** A load whose replies the test settles by hand, in any order. */
function manualLoads() {
  const calls: { key: string; resolve: (value: string) => void; reject: (reason: Error) => void }[] = [];
  const loadFor = (key: string) => () =>
    new Promise<string>((resolve, reject) => {
      calls.push({ key, resolve, reject });
    });
  return { calls, loadFor };
}

function renderLoad(loads: ReturnType<typeof manualLoads>, initialKey: string) {
  return renderHook(({ key }) => useLatestLoad(() => loads.loadFor(key)(), [key], 'initial'), {
    initialProps: { key: initialKey },
  });
}

describe('useLatestLoad', () => {
  it('loads once per change of its deps, not on every render', () => {
    const loads = manualLoads();
    const { rerender } = renderLoad(loads, 'a');
    rerender({ key: 'a' });
    rerender({ key: 'a' });
    expect(loads.calls.map((call) => call.key)).toEqual(['a']);
    rerender({ key: 'b' });
    expect(loads.calls.map((call) => call.key)).toEqual(['a', 'b']);
  });

  it('shows the reply, keeps it during a reload and through a failed one', async () => {
    const loads = manualLoads();
    const { result, rerender } = renderLoad(loads, 'a');
    expect(result.current).toEqual({ value: 'initial', loading: true });
    await act(async () => loads.calls[0]?.resolve('A'));
    expect(result.current).toEqual({ value: 'A', loading: false });

    rerender({ key: 'b' });
    expect(result.current).toEqual({ value: 'A', loading: true });
    await act(async () => loads.calls[1]?.reject(new Error('offline')));
    expect(result.current).toEqual({ value: 'A', loading: false });
  });

  it('drops a reply overtaken by a newer load, whichever settles first', async () => {
    const loads = manualLoads();
    const { result, rerender } = renderLoad(loads, 'a');
    rerender({ key: 'b' });
    await act(async () => loads.calls[1]?.resolve('B'));
    await act(async () => loads.calls[0]?.resolve('A'));
    expect(result.current).toEqual({ value: 'B', loading: false });

    rerender({ key: 'c' });
    await act(async () => loads.calls[2]?.reject(new Error('offline')));
    expect(result.current).toEqual({ value: 'B', loading: false });
  });
});
