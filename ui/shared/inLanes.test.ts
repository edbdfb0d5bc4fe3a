import { describe, expect, it } from 'vitest';
import { inLanes } from './inLanes';

/** A piece of work that finishes when told to, recording when it starts. */
function controlled() {
  const started: number[] = [];
  const finish = new Map<number, { done: (value: string) => void; fail: (error: Error) => void }>();
  const work = (item: number) =>
    new Promise<string>((done, fail) => {
      started.push(item);
      finish.set(item, { done, fail });
    });
  return { started, finish, work };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('inLanes', () => {
  it.each([
    [1, [1]],
    [2, [1, 2]],
    [3, [1, 2, 3]],
    [9, [1, 2, 3, 4, 5]],
  ])('with %d lanes starts %j first', async (lanes, first) => {
    const { started, finish, work } = controlled();
    const all = inLanes([1, 2, 3, 4, 5], lanes, work);
    await settle();
    expect(started).toEqual(first);
    // Finish whatever has started until every item has run.
    for (let round = 0; round < 5; round++) {
      for (const item of started) finish.get(item)?.done(`r${item}`);
      await settle();
    }
    expect(await all).toEqual(['r1', 'r2', 'r3', 'r4', 'r5']);
  });

  it('gives results in the items order when later items finish first', async () => {
    const { finish, work } = controlled();
    const all = inLanes([0, 1, 2], 3, work);
    await settle();
    finish.get(2)?.done('third');
    finish.get(0)?.done('first');
    finish.get(1)?.done('second');
    expect(await all).toEqual(['first', 'second', 'third']);
  });

  it('rejects with the first failure and starts nothing after it', async () => {
    const { started, finish, work } = controlled();
    const all = inLanes([1, 2, 3, 4], 2, work);
    await settle();
    finish.get(1)?.fail(new Error('batch 1 refused'));
    await expect(all).rejects.toThrow('batch 1 refused');
    finish.get(2)?.done('r2');
    await settle();
    expect(started).toEqual([1, 2]);
  });

  it('answers an empty list at once', async () => {
    expect(await inLanes([], 3, () => Promise.reject(new Error('never called')))).toEqual([]);
  });
});
