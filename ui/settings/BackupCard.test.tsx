import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConnectionProvider } from '../frame/ConnectionContext';
import { createI18n } from '../i18n/setup';
import { BackupCard } from './BackupCard';

type Sent = { url: string; method: string; body?: BodyInit | null };

const backup = {
  format: 'keldran-backup',
  version: 1,
  exported_at: '2026-06-28T10:00:00.000Z',
  catalogs: { emotions: [{ id: 'e', name: 'Sakin' }], strategies: [], tags: [{ id: 't', name: 'A' }] },
  trades: [{ id: 'a' }, { id: 'b' }],
};

let sent: Sent[];
let restoreReply: () => Response;

beforeEach(() => {
  sent = [];
  restoreReply = () => Response.json({ trades_added: 2, trades_skipped: 0, catalog_added: 1 });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      sent.push({ url, method: init.method ?? 'GET', body: init.body });
      if (url.endsWith('/health')) return Response.json({ status: 'ok' });
      if (url.endsWith('/backup/restore')) return restoreReply();
      throw new Error(`unexpected request ${url}`);
    }),
  );
});

afterEach(() => vi.unstubAllGlobals());

function renderCard(language: 'en' | 'tr' = 'en') {
  render(
    <I18nextProvider i18n={createI18n(language)}>
      <ConnectionProvider lostMessage="lost" restoredMessage="restored" periodMs={60_000}>
        <BackupCard />
      </ConnectionProvider>
    </I18nextProvider>,
  );
  return userEvent.setup();
}

function file(text: string): File {
  return new File([text], 'keldran-backup-2026-06-28.json', { type: 'application/json' });
}

describe('BackupCard', () => {
  it('shows what a chosen backup holds and sends nothing yet', async () => {
    const user = renderCard();
    await user.upload(screen.getByLabelText('Backup file'), file(JSON.stringify(backup)));
    expect(await screen.findByText(/ — trades: 2, catalog entries: 2\.$/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Restore' })).toBeTruthy();
    expect(sent.filter((request) => request.url.endsWith('/backup/restore'))).toEqual([]);
  });

  it('sends the chosen file on Restore and tells what came in', async () => {
    const user = renderCard();
    await user.upload(screen.getByLabelText('Backup file'), file(JSON.stringify(backup)));
    await user.click(await screen.findByRole('button', { name: 'Restore' }));
    expect((await screen.findByRole('status')).textContent).toBe(
      'Restore finished — trades added: 2, catalog entries added: 1, trades already in the journal: 0.',
    );
    const restore = sent.filter((request) => request.url.endsWith('/backup/restore'));
    expect(restore.map((request) => request.method)).toEqual(['POST']);
    expect(await (restore[0]?.body as Blob).text()).toBe(JSON.stringify(backup));
  });

  it.each([
    ['a CSV file', 'symbol,side\nBTC/USDT,long', 'This file is not a Keldran backup.'],
    ['a newer backup', JSON.stringify({ ...backup, version: 2 }), 'backup version 2'],
    ['a backup cut short', JSON.stringify(backup).slice(0, 60), 'This backup file is damaged or cut short.'],
  ])('refuses %s before sending anything', async (_case, text, message) => {
    const user = renderCard();
    await user.upload(screen.getByLabelText('Backup file'), file(text));
    expect((await screen.findByRole('alert')).textContent).toContain(message);
    expect(screen.queryByRole('button', { name: 'Restore' })).toBeNull();
    expect(sent.filter((request) => request.url.endsWith('/backup/restore'))).toEqual([]);
  });

  it.each([
    [400, 'The backup file is cut short', 'Bu yedek dosyası bozuk ya da eksik. Hiçbir şey geri yüklenmedi.'],
    [413, 'The request body is larger than 256 MiB', 'Bu yedek 256 MB’tan büyük; burada geri yüklenemez.'],
    [
      503,
      'The service is receiving too many request bodies at once; try again shortly',
      'Günlük hizmeti başka geri yüklemelerle meşgul. Hiçbir şey değişmedi; bir dakika sonra yeniden deneyin.',
    ],
    [
      507,
      'The service cannot keep the request body while it arrives',
      'Günlük hizmetinin diskinde bu yedeği alacak yer yok. Hiçbir şey değişmedi; diskte biraz yer açıp yeniden deneyin.',
    ],
  ])('says in Turkish why the service refused a restore with %i', async (status, detail, message) => {
    restoreReply = () => Response.json({ title: 'Refused', status, detail }, { status });
    const user = renderCard('tr');
    await user.upload(screen.getByLabelText('Yedek dosyası'), file(JSON.stringify(backup)));
    await user.click(await screen.findByRole('button', { name: 'Geri yükle' }));
    expect((await screen.findByRole('alert')).textContent).toBe(message);
  });
});
