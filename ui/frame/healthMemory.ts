/** What the health monitor remembers between checks. */
export type HealthMemory = {
  isOnline: boolean;
  wasOffline: boolean;
};

export const INITIAL_HEALTH: HealthMemory = { isOnline: true, wasOffline: false };

export type HealthChange = {
  memory: HealthMemory;
  /** The toast a check raises: one when an outage starts, one when it ends, else none. */
  toast: 'lost' | 'restored' | null;
};

export function afterHealthCheck(memory: HealthMemory, reachable: boolean): HealthChange {
  let toast: HealthChange['toast'] = null;
  if (!reachable && !memory.wasOffline) toast = 'lost';
  if (reachable && memory.wasOffline) toast = 'restored';
  return { memory: { isOnline: reachable, wasOffline: !reachable }, toast };
}
