import { apiRequest } from './client';
import type { components } from './schema.generated';

/** The account's settings record; decimals travel as text, null when not set. */
export type UserSettings = components['schemas']['Settings'];

/** Exactly one field per save: the service changes that field and answers the whole record. */
export type SettingsChange = { timezone: string } | { starting_capital: string } | { monthly_goal_percent: string };

export type PasswordChange = components['schemas']['PasswordChangeRequest'];

function settingsRecord(reply: unknown): UserSettings {
  if (typeof reply !== 'object' || reply === null || Array.isArray(reply)) {
    throw new TypeError('/settings: the reply is not a settings record');
  }
  return reply as UserSettings;
}

export async function getSettings(): Promise<UserSettings> {
  return settingsRecord(await apiRequest<unknown>('/settings'));
}

export async function updateSettings(change: SettingsChange): Promise<UserSettings> {
  return settingsRecord(await apiRequest<unknown>('/settings', { method: 'PATCH', body: JSON.stringify(change) }));
}

/** Any 2xx is success; the caller's session stays signed in. */
export async function changePassword(change: PasswordChange): Promise<void> {
  await apiRequest('/settings/password', { method: 'PATCH', body: JSON.stringify(change) });
}
