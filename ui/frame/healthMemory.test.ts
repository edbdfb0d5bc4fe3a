import { describe, expect, it } from 'vitest';
import { INITIAL_HEALTH, afterHealthCheck, type HealthMemory } from './healthMemory';

function run(results: boolean[]): { toasts: (string | null)[]; last: HealthMemory } {
  let memory = INITIAL_HEALTH;
  const toasts = results.map((reachable) => {
    const change = afterHealthCheck(memory, reachable);
    memory = change.memory;
    return change.toast;
  });
  return { toasts, last: memory };
}

describe('afterHealthCheck', () => {
  it.each<[string, boolean[], (string | null)[], boolean]>([
    ['a reachable service raises nothing', [true, true], [null, null], true],
    ['the first failed check raises the lost toast', [false], ['lost'], false],
    ['failed checks in a row raise one lost toast', [false, false, false], ['lost', null, null], false],
    [
      'the first success after an outage raises one restored toast',
      [false, false, true, true],
      ['lost', null, 'restored', null],
      true,
    ],
    ['a second outage raises its own lost toast', [false, true, false], ['lost', 'restored', 'lost'], false],
  ])('%s', (_case, results, toasts, online) => {
    const outcome = run(results);
    expect(outcome.toasts).toEqual(toasts);
    expect(outcome.last.isOnline).toBe(online);
  });
});
