import type { BreakdownKey } from '../api/analytics';

/** What a group's key is shown as: the trader's own name, a dictionary text, or a formatted value. */
export type GroupLabel = { text: string } | { dictionary: string };

// 1 January 2024 was a Monday: the ISO weekday n is n − 1 days later.
function weekdayName(iso: number, locale: string): string {
  return new Intl.DateTimeFormat(locale, { weekday: 'long', timeZone: 'UTC' }).format(Date.UTC(2024, 0, iso));
}

/** The label of one breakdown group; a key this screen does not know shows as it came. */
export function groupLabel(by: BreakdownKey, key: string | null, locale: string): GroupLabel {
  if (key === null) return { dictionary: `breakdown.none.${by}` };
  switch (by) {
    case 'weekday': {
      const iso = Number(key);
      return Number.isInteger(iso) && iso >= 1 && iso <= 7 ? { text: weekdayName(iso, locale) } : { text: key };
    }
    case 'hour': {
      const hour = Number(key);
      return Number.isInteger(hour) && hour >= 0 && hour <= 23
        ? { text: `${String(hour).padStart(2, '0')}:00` }
        : { text: key };
    }
    case 'hold_time':
    case 'side':
    case 'market_type':
      return { dictionary: `breakdown.values.${key}` };
    default:
      return { text: key };
  }
}
