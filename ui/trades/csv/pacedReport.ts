export type PacedReport<T> = {
  /** Hands on `value` now, or the latest value once the interval since the last delivery has passed. */
  report: (value: T) => void;
  /** Drops a value still waiting; nothing is delivered afterwards unless reported again. */
  stop: () => void;
};

/**
 * Paces progress reports to at most one per `intervalMs`: each redraw of the page costs
 * about as much as the work it reports. Unlike dropping the reports in between, the
 * latest value always arrives, so a run that pauses shows how far it really came.
 */
export function pacedReport<T>(deliver: (value: T) => void, intervalMs: number): PacedReport<T> {
  let last = -Infinity;
  let latest: T;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const send = () => {
    timer = undefined;
    last = Date.now();
    deliver(latest);
  };
  return {
    report(value) {
      latest = value;
      if (timer !== undefined) return;
      const wait = last + intervalMs - Date.now();
      if (wait <= 0) send();
      else timer = setTimeout(send, wait);
    },
    stop() {
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
