import { useCallback, useRef, useState } from 'react';

export type InFlight = {
  /** Whether the action for `key` is running; its button is then disabled. */
  isRunning: (key: string) => boolean;
  /** Runs `action` for `key` unless one is already running for it; a second press is ignored. */
  run: (key: string, action: () => Promise<void>) => Promise<void>;
};

/**
 * Guards one action per key (a trade's Restore, Delete) against a second press while the first
 * is on its way, so a double click sends one request and reports once.
 */
export function useInFlight(): InFlight {
  // The ref answers at once, before the screen has redrawn with the button disabled.
  const running = useRef(new Set<string>());
  const [shown, setShown] = useState<ReadonlySet<string>>(new Set());

  const run = useCallback(async (key: string, action: () => Promise<void>) => {
    if (running.current.has(key)) return;
    running.current.add(key);
    setShown(new Set(running.current));
    try {
      await action();
    } finally {
      running.current.delete(key);
      setShown(new Set(running.current));
    }
  }, []);

  return { isRunning: (key) => shown.has(key), run };
}
