import { useEffect, useState, type DependencyList } from 'react';

export type LatestLoad<T> = {
  value: T;
  loading: boolean;
};

/**
 * Runs `load` when the screen opens and again whenever one of `deps` (the values `load`
 * reads) or of `reloadOn` (a change elsewhere, a reload asked for) changes,
 * and gives the latest result. The value stays on screen during a reload and
 * through a failed one (a caller that wants a blank after a failure catches
 * inside `load`); a reply for a closed screen or one overtaken by a newer load
 * is dropped, so a slow old reply never replaces a newer one.
 */
export function useLatestLoad<T>(
  load: () => Promise<T>,
  deps: DependencyList,
  initial: T,
  reloadOn: DependencyList = [],
): LatestLoad<T> {
  const [value, setValue] = useState<T>(initial);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    let current = true;
    setLoading(true);
    load().then(
      (next) => {
        if (!current) return;
        setValue(next);
        setLoading(false);
      },
      () => {
        if (current) setLoading(false);
      },
    );
    return () => {
      current = false;
    };
    // `load` is a new function on every render; `deps` say when it loads something else. Lint checks
    // them against `load` where the hook is called (exhaustive-deps knows useLatestLoad), not here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, ...reloadOn]);
  return { value, loading };
}
