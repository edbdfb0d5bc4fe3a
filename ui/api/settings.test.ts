import { describe, expect, it } from 'vitest';
import { ApiError } from './apiError';
import { API_BASE_URL } from './config';
import { changePassword, getSettings, updateSettings, type SettingsChange } from './settings';
import { signedFetchStub } from '../test/signedFetchStub';

const { sent, replyWith } = signedFetchStub();

const record = {
  display_name: 'Ada',
  email: 'ada@example.com',
  plan: 'free',
  timezone: 'Europe/Istanbul',
  starting_capital: '1000.5',
  monthly_goal_percent: null,
};

describe('settings calls', () => {
  it('loads the record with a signed GET', async () => {
    replyWith(() => Response.json(record));
    await expect(getSettings()).resolves.toEqual(record);
    expect(sent).toEqual([
      { url: `${API_BASE_URL}/settings`, method: 'GET', body: undefined, authorization: 'Bearer access-1' },
    ]);
  });

  it.each<[string, SettingsChange]>([
    ['a time zone as typed', { timezone: ' Europe/Berlin' }],
    ['an empty starting capital', { starting_capital: '' }],
    ['a monthly goal', { monthly_goal_percent: '5' }],
  ])('saves %s as a PATCH body of exactly that key and returns the whole record', async (_case, change) => {
    replyWith(() => Response.json(record));
    await expect(updateSettings(change)).resolves.toEqual(record);
    expect(sent).toEqual([
      {
        url: `${API_BASE_URL}/settings`,
        method: 'PATCH',
        body: JSON.stringify(change),
        authorization: 'Bearer access-1',
      },
    ]);
  });

  it('fails on a reply that is not a record', async () => {
    replyWith(() => Response.json(['not', 'a', 'record']));
    await expect(getSettings()).rejects.toThrow(TypeError);
  });

  it('raises a refused value as ApiError', async () => {
    replyWith(() =>
      Response.json({ title: 'Unprocessable', status: 422, detail: 'Unknown time zone' }, { status: 422 }),
    );
    await expect(updateSettings({ timezone: 'Mars/Olympus' })).rejects.toEqual(new ApiError(422, 'Unknown time zone'));
  });

  it('changes the password with both texts as typed and accepts a 204', async () => {
    replyWith(() => new Response(null, { status: 204 }));
    await expect(
      changePassword({ current_password: ' old pass ', new_password: 'new pass 1' }),
    ).resolves.toBeUndefined();
    expect(sent).toEqual([
      {
        url: `${API_BASE_URL}/settings/password`,
        method: 'PATCH',
        body: JSON.stringify({ current_password: ' old pass ', new_password: 'new pass 1' }),
        authorization: 'Bearer access-1',
      },
    ]);
  });

  it('raises a wrong current password as ApiError', async () => {
    replyWith(() =>
      Response.json({ title: 'Bad Request', status: 400, detail: 'Current password is incorrect' }, { status: 400 }),
    );
    await expect(changePassword({ current_password: 'x', new_password: 'y' })).rejects.toEqual(
      new ApiError(400, 'Current password is incorrect'),
    );
  });
});
