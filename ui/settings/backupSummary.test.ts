import { describe, expect, it } from 'vitest';
import { backupFileName, summarizeBackup } from './backupSummary';

const backup = {
  format: 'keldran-backup',
  version: 1,
  exported_at: '2026-06-28T10:00:00.000Z',
  account: { display_name: 'Ann', email: 'ann@example.com' },
  settings: { timezone: 'UTC', starting_capital: null, monthly_goal_percent: null },
  catalogs: { emotions: [{ id: 'e', name: 'Sakin', color: '#fff' }], strategies: [], tags: [{ id: 't', name: 'A' }] },
  trades: [{ id: 'a' }, { id: 'b' }, { id: 'c' }],
};

describe('summarizeBackup', () => {
  it('counts the trades and catalog entries and gives the date of a backup', () => {
    expect(summarizeBackup(JSON.stringify(backup))).toEqual({
      kind: 'backup',
      trades: 3,
      catalogEntries: 2,
      exportedAt: '2026-06-28T10:00:00.000Z',
    });
  });

  it.each([
    ['a CSV export', 'symbol,side\nBTC/USDT,long', { kind: 'notBackup' }],
    ['another JSON document', '{"data":[]}', { kind: 'notBackup' }],
    ['a JSON list', '[1,2]', { kind: 'notBackup' }],
    ['a backup cut short', JSON.stringify(backup).slice(0, 120), { kind: 'damaged' }],
    ['a backup without trades', JSON.stringify({ ...backup, trades: undefined }), { kind: 'damaged' }],
    ['a backup without a version', JSON.stringify({ ...backup, version: 'one' }), { kind: 'damaged' }],
    ['a newer backup', JSON.stringify({ ...backup, version: 3 }), { kind: 'newer', version: 3 }],
  ])('refuses %s', (_case, text, problem) => {
    expect(summarizeBackup(text)).toEqual(problem);
  });
});

describe('backupFileName', () => {
  it('names the file by the UTC date', () => {
    expect(backupFileName(new Date('2026-06-28T23:30:00-05:00'))).toBe('keldran-backup-2026-06-29.json');
  });
});
