import type { User } from '../api/auth';
import type { SettingsChange, UserSettings } from '../api/settings';
import { typedDecimal } from '../shared/typedNumber';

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

/** The largest monthly goal the service keeps, in percent. */
const MAX_MONTHLY_GOAL = 1000;

/** What a save sends, or the dictionary key of the field's message when the text is refused. */
export type SettingsSave = { change: SettingsChange } | { refused: string };

function amountSave(typed: string, max: number | undefined, refused: string): { value: string } | { refused: string } {
  // An emptied field clears the value: the trader asked for that by emptying it.
  if (typed.trim() === '') return { value: '' };
  const decimal = typedDecimal(typed);
  const number = Number(decimal);
  if (decimal === undefined || number < 0 || (max !== undefined && number > max)) return { refused };
  return { value: decimal };
}

/**
 * The body of one field's save. The time zone goes as typed; an amount goes as the decimal
 * the trader typed, with a comma or a point ("1000,50" as "1000.50"); any other text is
 * refused here rather than sent for the service to read in part or to clear the value.
 */
export function settingsSaveOf(field: keyof SettingsFields, fields: SettingsFields): SettingsSave {
  if (field === 'timezone') return { change: { timezone: fields.timezone } };
  if (field === 'startingCapital') {
    const amount = amountSave(fields.startingCapital, undefined, 'settings.startingCapitalInvalid');
    return 'value' in amount ? { change: { starting_capital: amount.value } } : amount;
  }
  const amount = amountSave(fields.monthlyGoal, MAX_MONTHLY_GOAL, 'settings.monthlyGoalInvalid');
  return 'value' in amount ? { change: { monthly_goal_percent: amount.value } } : amount;
}
