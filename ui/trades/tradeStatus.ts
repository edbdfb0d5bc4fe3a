import type { TFunction } from 'i18next';

/** The status's dictionary name ("Open", "Closed", "Cancelled"); a status without one shows as it came. */
export function statusName(t: TFunction, status: string): string {
  return t(`trades.status.${status}`, { defaultValue: status });
}
