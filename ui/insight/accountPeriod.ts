import type { DateRange } from '../api/analytics';
import { getSettings } from '../api/settings';
import { rangeOfPeriod, type EdgePeriod } from './performanceFigures';

function browserZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

/**
 * The dates of a period ending today in the account's time zone, read from its settings
 * when a period is chosen (the browser's zone when they cannot be read).
 */
export async function accountRangeOfPeriod(period: EdgePeriod, now: Date): Promise<DateRange> {
  if (period === 'all') return {};
  const zone = await getSettings().then(
    (settings) => settings.timezone || browserZone(),
    () => browserZone(),
  );
  return rangeOfPeriod(period, now, zone);
}
