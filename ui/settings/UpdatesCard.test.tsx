import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConnectionProvider } from '../frame/ConnectionContext';
import { createI18n } from '../i18n/setup';
import { APP_VERSION } from './appVersion';
import { UpdatesCard } from './UpdatesCard';

const MANIFEST_URL = 'http://dist.test/update/latest.json';

const [major = 0, minor = 0, patch = 0] = APP_VERSION.split('.').map(Number);
// Versions around the running one, so the table holds when the version moves on.
const NEWER_PATCH = `${major}.${minor}.${patch + 9}`;
const NEXT_MINOR_RC = `${major}.${minor + 1}.0-rc.1`;
const OLDER = '0.0.1';

type Reply = () => Response | Promise<Response>;

let manifestReply: Reply;
let healthy: boolean;

beforeEach(() => {
  healthy = true;
  window.__KELDRAN_RUNTIME__ = { updateManifestUrl: MANIFEST_URL, platformKey: 'linux-amd64' };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) => {
      if (url === MANIFEST_URL) return manifestReply();
      if (url.endsWith('/health'))
        return healthy ? Response.json({ status: 'ok' }) : Promise.reject(new TypeError('Failed to fetch'));
      throw new Error(`unexpected request ${url}`);
    }),
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__KELDRAN_RUNTIME__;
});

function manifest(fields: Record<string, unknown>): Reply {
  return () => Response.json({ platforms: {}, ...fields });
}

function renderCard(periodMs = 60_000) {
  render(
    <I18nextProvider i18n={createI18n('en')}>
      <ConnectionProvider lostMessage="lost" restoredMessage="restored" periodMs={periodMs}>
        <UpdatesCard />
      </ConnectionProvider>
    </I18nextProvider>,
  );
  return screen.getByRole('button', { name: 'Check for updates' }) as HTMLButtonElement;
}

async function checkWith(reply: Reply) {
  manifestReply = reply;
  const user = userEvent.setup();
  await user.click(renderCard());
  await screen.findByRole('button', { name: 'Check for updates' });
}

describe('UpdatesCard', () => {
  it('shows the running version next to the button and nothing else before a check', () => {
    renderCard();
    expect(screen.getByText(`App version: ${APP_VERSION}`)).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('link')).toBeNull();
  });

  it.each([
    [`v${APP_VERSION}`, `You're on the latest version (v${APP_VERSION}).`],
    [` V${APP_VERSION} `, `You're on the latest version (v${APP_VERSION}).`],
    [OLDER, `You're on the latest version (v${OLDER}).`],
  ])('calls the build current for a manifest offering %j', async (version, text) => {
    await checkWith(manifest({ version }));
    expect(screen.getByText(text).className).toContain('text-profit');
    // Read out when it arrives: the result sits in a polite live region that was there before.
    expect(screen.getByText(text).closest('[aria-live="polite"]')).not.toBeNull();
    expect(screen.queryByRole('link')).toBeNull();
  });

  it.each([NEWER_PATCH, NEXT_MINOR_RC, `v${NEWER_PATCH}`])(
    'offers the build of the running system for %j',
    async (version) => {
      await checkWith(
        manifest({
          version,
          release_date: '2026-12-01',
          notes: 'Faster imports.\nFewer clicks.',
          platforms: {
            'windows-amd64': { url: 'https://dist.test/download/keldran.exe' },
            'linux-amd64': { url: 'https://dist.test/update/keldran-linux-amd64.tar.gz' },
          },
        }),
      );
      expect(screen.getByText(`Update available: v${version.replace(/^v/, '')}`)).toBeTruthy();
      expect(screen.getByText('Released 2026-12-01')).toBeTruthy();
      expect(screen.getByText(/Faster imports\.\s+Fewer clicks\./)).toBeTruthy();
      const link = screen.getByRole('link', { name: 'Download update' });
      expect(link.getAttribute('href')).toBe('https://dist.test/download/keldran-linux-amd64.tar.gz');
      expect(link.getAttribute('target')).toBe('_blank');
      expect(link.getAttribute('rel')?.split(' ').sort()).toEqual(['noopener', 'noreferrer']);
      expect(screen.getByText(/Recommended: close the app/)).toBeTruthy();
    },
  );

  it('shows only the headline, the link and the hint when date and notes are empty', async () => {
    await checkWith(manifest({ version: NEWER_PATCH, release_date: '', notes: '' }));
    const result = screen.getByRole('link', { name: 'Download update' }).parentElement as HTMLElement;
    expect(result.children).toHaveLength(3);
    expect(screen.queryByText(/^Released/)).toBeNull();
  });

  it.each<[string, Reply]>([
    ['a 404 reply', () => new Response('gone', { status: 404 })],
    ['no version', manifest({ notes: 'x' })],
    ['a blank version', manifest({ version: '   ' })],
    ['a body that is not JSON', () => new Response('<html>')],
    ['no connection', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])(
    'shows the failure callout for %s, without the message and without the menu hint in a browser',
    async (_case, reply) => {
      await checkWith(reply);
      const callout = screen.getByRole('alert');
      expect(callout.textContent).toBe('Could not check for updates. Check your connection.');
      expect(callout.className).toContain('update-callout');
    },
  );

  it('clears the previous result while a new check runs', async () => {
    const user = userEvent.setup();
    manifestReply = manifest({ version: NEWER_PATCH });
    await user.click(renderCard());
    await screen.findByRole('link', { name: 'Download update' });
    let answer = (_response: Response) => {};
    manifestReply = () => new Promise<Response>((resolve) => (answer = resolve));
    await user.click(screen.getByRole('button', { name: 'Check for updates' }));
    expect(screen.queryByRole('link')).toBeNull();
    expect((screen.getByRole('button', { name: 'Checking…' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => answer(Response.json({ version: APP_VERSION })));
    expect(await screen.findByText(`You're on the latest version (v${APP_VERSION}).`)).toBeTruthy();
  });

  it('disables the button while offline and keeps a result already shown', async () => {
    const user = userEvent.setup();
    manifestReply = manifest({ version: NEWER_PATCH });
    const button = renderCard(40);
    await user.click(button);
    await screen.findByRole('link', { name: 'Download update' });
    healthy = false;
    await vi.waitFor(() => expect(button.disabled).toBe(true));
    expect(screen.getByRole('link', { name: 'Download update' })).toBeTruthy();
  });
});
