import type { User } from '../api/auth';
import type { UserSettings } from '../api/settings';

/** The zone shown when the account has none set. */
export const DEFAULT_TIMEZONE = 'Europe/Istanbul';

export interface SettingsFields {
  timezone: string;
  startingCapital: string;
  monthlyGoal: string;
}

export const EMPTY_FIELDS: SettingsFields = { timezone: '', startingCapital: '', monthlyGoal: '' };

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The editable fields as a freshly loaded record fills them. */
export function fieldsFromSettings(record: Partial<UserSettings>): SettingsFields {
  return {
    timezone: typeof record.timezone === 'string' ? record.timezone : DEFAULT_TIMEZONE,
    startingCapital: textOf(record.starting_capital),
    monthlyGoal: textOf(record.monthly_goal_percent),
  };
}

/** "free" → "Free", "pro plus" → "Pro Plus"; only the first letter of each word changes. */
export function capitalizeWords(text: string): string {
  return text.replace(
    /(^|\s)(\S)/gu,
    (_match, space: string, letter: string) => space + letter.toLocaleUpperCase('en'),
  );
}

export interface Profile {
  displayName: string;
  email: string;
  plan: string;
}

/** The record's profile texts, each falling back to the signed-in user's while the record lacks it. */
export function profileOf(record: Partial<UserSettings> | undefined, user: Partial<User> | null): Profile {
  return {
    displayName: textOf(record?.display_name) || textOf(user?.display_name),
    email: textOf(record?.email) || textOf(user?.email),
    plan: capitalizeWords(textOf(record?.plan) || textOf(user?.plan)),
  };
}
