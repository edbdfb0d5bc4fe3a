import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { lazy, type ComponentType } from 'react';
import { I18nextProvider } from 'react-i18next';
import { MemoryRouter, Route, Routes, useNavigate } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearTokens, storeTokens } from '../api/tokens';
import { AuthProvider } from '../auth/AuthContext';
import { createI18n } from '../i18n/setup';
import { fakeService, type Reply, type SentRequest } from '../test/fakeService';
import { findFrame, renderApp } from '../test/renderApp';
import { TradeWizard } from '../trades/wizard/TradeWizard';
import { AppLayout } from './AppLayout';
import { usePageFrame } from './PageFrameContext';

const trader = { email: 'ayse@example.com', display_name: 'ayşe', plan: 'free' };
let healthReply: Reply = { status: 200, body: { status: 'ok' } };

function serviceWithHealth(): SentRequest[] {
  storeTokens({ access_token: 'a-1', refresh_token: 'r-1' });
  return fakeService({ 'GET /auth/me': { status: 200, body: trader }, 'GET /health': () => healthReply });
}

function toastTexts(): string[] {
  return [...screen.getByRole('status').children].map((toast) => toast.textContent ?? '');
}

async function frameShown(seen: SentRequest[]) {
  await findFrame();
  await waitFor(() => expect(seen.filter((request) => request.path === '/health')).toHaveLength(1));
}

async function nextHealthCheck(seen: SentRequest[]) {
  const before = seen.filter((request) => request.path === '/health').length;
  await act(async () => {
    await vi.advanceTimersByTimeAsync(30_000);
  });
  expect(seen.filter((request) => request.path === '/health')).toHaveLength(before + 1);
}

beforeEach(() => {
  healthReply = { status: 200, body: { status: 'ok' } };
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  clearTokens();
});

describe('health monitor', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
  });

  it('shows one lost toast and the banner for an outage, and one restored toast when it ends', async () => {
    const seen = serviceWithHealth();
    renderApp(['/dashboard']);
    await frameShown(seen);
    expect(screen.queryByText('You are offline — forms are disabled until the connection returns')).toBeNull();

    healthReply = 'network-error';
    await nextHealthCheck(seen);
    expect(screen.getByRole('alert').textContent).toBe(
      'You are offline — forms are disabled until the connection returns',
    );
    expect(toastTexts()).toEqual(['Connection lost — retrying in background']);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'New Trade' }).disabled).toBe(true);

    // A second failure 30 s later: the first toast has left and no new one comes.
    healthReply = { status: 503, body: { detail: 'database unavailable' } };
    await nextHealthCheck(seen);
    expect(toastTexts()).toEqual([]);
    expect(screen.getByRole('alert')).toBeTruthy();

    healthReply = { status: 200, body: { status: 'ok' } };
    await nextHealthCheck(seen);
    expect(toastTexts()).toEqual(['Connection restored']);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'New Trade' }).disabled).toBe(false);

    await nextHealthCheck(seen);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(4_000);
    });
    expect(toastTexts()).toEqual([]);
  });

  it('a language switch checks again at once, in the new language, without repeating the lost toast', async () => {
    const seen = serviceWithHealth();
    const app = renderApp(['/dashboard']);
    await frameShown(seen);
    healthReply = 'network-error';
    await nextHealthCheck(seen);
    expect(toastTexts()).toEqual(['Connection lost — retrying in background']);

    const checks = seen.filter((request) => request.path === '/health').length;
    await act(async () => {
      await app.i18n.changeLanguage('tr');
    });
    await waitFor(() => expect(seen.filter((request) => request.path === '/health')).toHaveLength(checks + 1));
    expect(toastTexts()).toEqual(['Connection lost — retrying in background']);

    healthReply = { status: 200, body: {} };
    await nextHealthCheck(seen);
    expect(toastTexts()).toContain(app.i18n.t('connection.restored'));
    expect(app.i18n.t('connection.restored')).not.toBe('Connection restored');
  });

  it('stops checking when the frame goes away at sign-out', async () => {
    const seen = serviceWithHealth();
    renderApp(['/dashboard']);
    await userEvent
      .setup({ advanceTimers: vi.advanceTimersByTime })
      .click(await screen.findByRole('button', { name: 'Sign out' }));
    await screen.findByRole('button', { name: 'Sign In' });
    const checks = seen.filter((request) => request.path === '/health').length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(90_000);
    });
    expect(seen.filter((request) => request.path === '/health')).toHaveLength(checks);
  });
});

describe('sidebar', () => {
  it('marks the item of the current path active, also on an address with a query', async () => {
    serviceWithHealth();
    renderApp(['/journal?date=2026-01-05']);
    const journal = await screen.findByRole('link', { name: 'Journal' });
    expect(journal.getAttribute('aria-current')).toBe('page');
    expect(journal.classList.contains('notion-nav-link-active')).toBe(true);
    const active = screen.getAllByRole('link').filter((link) => link.classList.contains('notion-nav-link-active'));
    expect(active).toEqual([journal]);
  });

  it('lists the five main items, a separator and the three secondary items, each with its icon', async () => {
    serviceWithHealth();
    renderApp(['/dashboard']);
    const nav = await screen.findByRole('navigation');
    const labels = [...nav.children].map((child) => (child.tagName === 'HR' ? '—' : child.textContent));
    expect(labels).toEqual([
      'Dashboard',
      'Journal',
      'Trades',
      'Analytics',
      'Weekly Review',
      '—',
      'Import',
      'Trash',
      'Settings',
    ]);
    for (const link of screen.getAllByRole('link')) {
      expect(link.querySelector('svg[aria-hidden="true"][stroke-width="1.75"]')).not.toBeNull();
    }
  });

  it.each([
    ['a display name', trader, 'A', 'ayşe'],
    ['no display name', { email: 'x@example.com' }, 'K', ''],
    ['an empty display name', { email: 'x@example.com', display_name: '' }, '', ''],
  ])('shows the user with %s', async (_case, user, initial, name) => {
    storeTokens({ access_token: 'a-1', refresh_token: 'r-1' });
    fakeService({ 'GET /auth/me': { status: 200, body: user }, 'GET /health': { status: 200, body: {} } });
    renderApp(['/dashboard']);
    const email = await screen.findByText(user.email);
    const row = email.parentElement?.parentElement;
    expect(row?.firstElementChild?.textContent).toBe(initial);
    expect(email.previousElementSibling?.textContent).toBe(name);
  });
});

describe('page frame context', () => {
  function Probe() {
    const frame = usePageFrame();
    const navigate = useNavigate();
    return (
      <div>
        <p>version {frame.tradeVersion}</p>
        <button type="button" onClick={frame.bumpTrades}>
          bump
        </button>
        <button type="button" onClick={() => void navigate('/other')}>
          elsewhere
        </button>
        <button type="button" onClick={frame.openNewTrade}>
          open wizard
        </button>
      </div>
    );
  }

  function renderFrame() {
    render(
      <I18nextProvider i18n={createI18n('en')}>
        <AuthProvider>
          <MemoryRouter initialEntries={['/probe']}>
            <Routes>
              <Route element={<AppLayout newTradeDialog={TradeWizard} />}>
                <Route path="/probe" element={<Probe />} />
                <Route path="/other" element={<Probe />} />
              </Route>
            </Routes>
          </MemoryRouter>
        </AuthProvider>
      </I18nextProvider>,
    );
  }

  it('counts trade changes and keeps the count while moving between screens of the frame', async () => {
    serviceWithHealth();
    const user = userEvent.setup();
    renderFrame();
    expect(screen.getByText('version 0')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'bump' }));
    await user.click(screen.getByRole('button', { name: 'bump' }));
    await user.click(screen.getByRole('button', { name: 'elsewhere' }));
    expect(screen.getByText('version 2')).toBeTruthy();
  });

  it.each([
    ['the sidebar button', 'New Trade'],
    ['a screen', 'open wizard'],
  ])('opens the trade entry wizard from %s while the service is reachable', async (_case, button) => {
    serviceWithHealth();
    const user = userEvent.setup();
    renderFrame();
    await user.click(screen.getByRole('button', { name: button }));
    expect(await screen.findByRole('dialog', { name: 'New Trade' }, { timeout: 5000 })).toBeTruthy();
  });

  it("shows a light placeholder in the main area while a screen's code is still loading", async () => {
    serviceWithHealth();
    const NeverLoaded = lazy(() => new Promise<{ default: ComponentType }>(() => undefined));
    render(
      <I18nextProvider i18n={createI18n('en')}>
        <AuthProvider>
          <MemoryRouter initialEntries={['/slow']}>
            <Routes>
              <Route element={<AppLayout newTradeDialog={TradeWizard} />}>
                <Route path="/slow" element={<NeverLoaded />} />
              </Route>
            </Routes>
          </MemoryRouter>
        </AuthProvider>
      </I18nextProvider>,
    );
    const main = await screen.findByRole('main');
    expect(main.textContent).toBe('Loading…');
    expect(main.querySelectorAll('.skeleton').length).toBeGreaterThan(1);
  });

  it('keeps the wizard closed while the service is unreachable', async () => {
    serviceWithHealth();
    healthReply = 'network-error';
    const user = userEvent.setup();
    renderFrame();
    await screen.findByText('You are offline — forms are disabled until the connection returns');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'New Trade' }).disabled).toBe(true);
    await user.click(screen.getByRole('button', { name: 'open wizard' }));
    // Once the wizard's code is in, a wizard asked for would show.
    await act(async () => {
      await import('../trades/wizard/TradeWizard');
    });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
