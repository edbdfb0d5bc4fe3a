import { offDescription } from '../test/offDescription';
import { describe, expect, it } from 'vitest';
import type { User } from '../api/auth';
import type { UserSettings } from '../api/settings';

import { capitalizeWords, fieldsFromSettings, profileOf } from './settingsFields';

describe('fieldsFromSettings', () => {
  it.each<[string, Partial<UserSettings>, ReturnType<typeof fieldsFromSettings>]>([
    [
      'every value set',
      { timezone: 'UTC', starting_capital: '1000.5', monthly_goal_percent: '5' },
      { timezone: 'UTC', startingCapital: '1000.5', monthlyGoal: '5' },
    ],
    ['values missing', {}, { timezone: 'Europe/Istanbul', startingCapital: '', monthlyGoal: '' }],
    [
      'values null',
      { timezone: offDescription(null), starting_capital: null, monthly_goal_percent: null },
      { timezone: 'Europe/Istanbul', startingCapital: '', monthlyGoal: '' },
    ],
    ['an empty zone kept as it is', { timezone: '' }, { timezone: '', startingCapital: '', monthlyGoal: '' }],
  ])('%s', (_case, record, expected) => {
    expect(fieldsFromSettings(record)).toEqual(expected);
  });
});

describe('capitalizeWords', () => {
  it.each([
    ['free', 'Free'],
    ['pro plus', 'Pro Plus'],
    ['iNSTITUTIONAL', 'INSTITUTIONAL'],
    ['  team\tannual', '  Team\tAnnual'],
    ['', ''],
  ])('%j shows as %j', (text, expected) => {
    expect(capitalizeWords(text)).toBe(expected);
  });
});

describe('profileOf', () => {
  const user: Partial<User> = { email: 'ada@example.com', display_name: 'Ada', plan: 'free' };

  it.each<[string, Partial<UserSettings> | undefined, Partial<User> | null, ReturnType<typeof profileOf>]>([
    [
      'the record wins',
      { display_name: 'Ada L.', email: 'ada@l.example', plan: offDescription('pro') },
      user,
      { displayName: 'Ada L.', email: 'ada@l.example', plan: 'Pro' },
    ],
    [
      'the user fills what the record lacks',
      { email: 'ada@l.example' },
      user,
      { displayName: 'Ada', email: 'ada@l.example', plan: 'Free' },
    ],
    ['no record yet', undefined, user, { displayName: 'Ada', email: 'ada@example.com', plan: 'Free' }],
    ['neither', undefined, null, { displayName: '', email: '', plan: '' }],
  ])('%s', (_case, record, who, expected) => {
    expect(profileOf(record, who)).toEqual(expected);
  });
});
