import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { checkHealth } from '../api/health';
import { INITIAL_HEALTH, afterHealthCheck } from './healthMemory';
import { showToast } from './toast';

export type ConnectionState = {
  isOnline: boolean;
};

export const DEFAULT_HEALTH_PERIOD_MS = 30_000;

const ConnectionContext = createContext<ConnectionState>({ isOnline: true });

type ConnectionProviderProps = {
  lostMessage: string;
  restoredMessage: string;
  /** Time between health checks. */
  periodMs?: number;
  children: ReactNode;
};

/**
 * The health monitor: checks the service at once and then every period, publishes
 * whether it is reachable and raises one toast when an outage starts and one when it
 * ends. New messages (a language switch) restart the schedule; the memory stays.
 */
export function ConnectionProvider({
  lostMessage,
  restoredMessage,
  periodMs = DEFAULT_HEALTH_PERIOD_MS,
  children,
}: ConnectionProviderProps) {
  const [isOnline, setIsOnline] = useState(INITIAL_HEALTH.isOnline);
  const memory = useRef(INITIAL_HEALTH);
  const mounted = useRef(false);
  const messages = useRef({ lostMessage, restoredMessage });
  messages.current = { lostMessage, restoredMessage };

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    // Checks are not serialised: each applies its result when it ends, unless the frame has gone.
    const check = () => {
      void checkHealth().then(
        () => apply(true),
        () => apply(false),
      );
    };
    const apply = (reachable: boolean) => {
      if (!mounted.current) return;
      const change = afterHealthCheck(memory.current, reachable);
      memory.current = change.memory;
      if (change.toast === 'lost') showToast(messages.current.lostMessage, 'error');
      if (change.toast === 'restored') showToast(messages.current.restoredMessage, 'success');
      setIsOnline(change.memory.isOnline);
    };
    check();
    const timer = setInterval(check, periodMs);
    return () => clearInterval(timer);
  }, [lostMessage, restoredMessage, periodMs]);

  return <ConnectionContext.Provider value={{ isOnline }}>{children}</ConnectionContext.Provider>;
}

/** Whether the journal service is reachable; online outside a provider. */
export function useConnection(): ConnectionState {
  return useContext(ConnectionContext);
}
