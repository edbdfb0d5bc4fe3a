import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Root } from 'react-dom/client';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ACCESS_TOKEN_KEY, clearTokens } from '../api/tokens';
import { en } from '../i18n/en';
import { CHOSEN_LANGUAGE_KEY, chooseStartLanguage, type Language } from '../i18n/language';
import { createI18n } from '../i18n/setup';
import { tr } from '../i18n/tr';
import { fakeService } from '../test/fakeService';
import { withSignInScreen } from './prerender';
import { startApp } from './start';
import { keepStartMarkup } from './startMarkup';

const START_SCRIPT = '/assets/index-Start123.js';

// The page body as the build writes it; its inline script is run by hand, as jsdom does
// not run scripts set through innerHTML.
const BUILT_BODY = withSignInScreen(
  `<head><script type="module" crossorigin src="${START_SCRIPT}"></script></head><body><div id="root"></div></body>`,
).replace(/^.*<body>|<\/body>$/gs, '');

function openPage(path: string, languages: readonly string[]): HTMLElement {
  history.replaceState(null, '', path);
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(languages);
  document.body.innerHTML = BUILT_BODY;
  keepStartMarkup(document, ACCESS_TOKEN_KEY, START_SCRIPT, CHOSEN_LANGUAGE_KEY);
  const root = document.getElementById('root');
  if (root === null) throw new Error('no root');
  return root;
}

function emailLabel(root: HTMLElement): string | undefined {
  return root.querySelector('label')?.textContent ?? undefined;
}

let started: Root | undefined;
const pageErrors: string[] = [];
const recordError = (event: ErrorEvent) => pageErrors.push(String(event.error ?? event.message));

beforeEach(() => {
  clearTokens();
  pageErrors.length = 0;
  window.addEventListener('error', recordError);
});

afterEach(() => {
  act(() => started?.unmount());
  started = undefined;
  window.removeEventListener('error', recordError);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  clearTokens();
  document.body.replaceChildren();
  document.head.querySelectorAll('script').forEach((script) => script.remove());
});

// The start scripts the page has asked for, as module scripts.
function startScriptsLoaded(): (string | null)[] {
  return [...document.head.querySelectorAll('script')].map((script) =>
    script.type === 'module' ? script.getAttribute('src') : null,
  );
}

// Stands in for the engine's paint timing: `paint()` reports the first paint.
function fakePaintTiming(supported: boolean) {
  const watchers: (() => void)[] = [];
  class FakeObserver {
    static supportedEntryTypes = supported ? ['mark', 'paint'] : ['mark'];
    constructor(private readonly report: (entries: unknown, observer: FakeObserver) => void) {}
    observe(options: { type: string; buffered: boolean }) {
      if (options.type === 'paint') watchers.push(() => this.report([], this));
    }
    disconnect() {
      watchers.length = 0;
    }
  }
  vi.stubGlobal('PerformanceObserver', FakeObserver);
  return { paint: () => [...watchers].forEach((watch) => watch()) };
}

describe('the start script', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('is loaded at once when the drawn screen is cleared', () => {
    fakePaintTiming(true);
    localStorage.setItem(ACCESS_TOKEN_KEY, 'a-token');
    openPage('/dashboard', ['en']);
    expect(startScriptsLoaded()).toEqual([START_SCRIPT]);
  });

  it('waits for the first paint of a kept sign-in screen, then is loaded once', () => {
    const timing = fakePaintTiming(true);
    openPage('/', ['en']);
    vi.advanceTimersByTime(100);
    expect(startScriptsLoaded()).toEqual([]);
    timing.paint();
    vi.advanceTimersByTime(0);
    expect(startScriptsLoaded()).toEqual([START_SCRIPT]);
    vi.advanceTimersByTime(1000);
    expect(startScriptsLoaded()).toEqual([START_SCRIPT]);
  });

  it('is loaded after half a second when the window never paints', () => {
    fakePaintTiming(true);
    openPage('/', ['en']);
    vi.advanceTimersByTime(499);
    expect(startScriptsLoaded()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(startScriptsLoaded()).toEqual([START_SCRIPT]);
  });

  it('is loaded at once when the engine reports no paint timing', () => {
    fakePaintTiming(false);
    openPage('/', ['en']);
    expect(startScriptsLoaded()).toEqual([START_SCRIPT]);
  });
});

describe('the sign-in screen drawn into the page', () => {
  it.each<[string, string, readonly string[], string, string]>([
    ['English at the root address', '/', ['en-US'], en.login.email, '/login'],
    [
      'English on the sign-in address, keeping its query',
      '/login?from=menu',
      ['en'],
      en.login.email,
      '/login?from=menu',
    ],
    ['Turkish for a Turkish system', '/', ['tr-TR', 'en'], tr.login.email, '/login'],
    ['Turkish when the tag is upper case', '/login', ['TR'], tr.login.email, '/login'],
    ['English when Turkish is only second', '/', ['de-DE', 'tr'], en.login.email, '/login'],
    ['on a guarded address, moved to /login', '/trades?status=open', ['en'], en.login.email, '/login'],
  ])('signed out, %s', (_case, path, languages, label, landing) => {
    const root = openPage(path, languages);
    expect(emailLabel(root)).toBe(label);
    expect(root.getAttribute('data-sign-in')).toBe(chooseStartLanguage(languages));
    expect(location.pathname + location.search).toBe(landing);
    expect(document.activeElement).toBe(root.querySelector('input[type="email"]'));
    expect(document.querySelectorAll('template')).toHaveLength(0);
  });

  it.each<[string, string, string | null]>([
    ['a stored session', '/dashboard', 'a-token'],
    ['the reset screen', '/reset-password?token=abc', null],
    ['the reset screen with a trailing slash', '/reset-password/', null],
  ])('is cleared for %s, which the script draws itself', (_case, path, token) => {
    if (token !== null) localStorage.setItem(ACCESS_TOKEN_KEY, token);
    const root = openPage(path, ['tr-TR']);
    expect(root.childNodes).toHaveLength(0);
    expect(root.hasAttribute('data-sign-in')).toBe(false);
    expect(location.pathname + location.search).toBe(path);
    expect(document.querySelectorAll('template')).toHaveLength(0);
  });

  it.each([[['tr']], [['tr-CY', 'en']], [['EN-gb']], [['de', 'tr']], [[]]])(
    'keeps the language the interface starts in for the system languages %j',
    (languages) => {
      const root = openPage('/', languages);
      expect(root.getAttribute('data-sign-in')).toBe(chooseStartLanguage(languages.length > 0 ? languages : ['en-US']));
    },
  );

  it.each<[string, readonly string[], string]>([
    ['Turkish on an English system', ['en-US'], 'tr'],
    ['English on a Turkish system', ['tr-TR'], 'en'],
  ])('draws the language chosen on this computer: %s', (_case, languages, chosen) => {
    localStorage.setItem(CHOSEN_LANGUAGE_KEY, chosen);
    const root = openPage('/', languages);
    expect(emailLabel(root)).toBe((chosen === 'tr' ? tr : en).login.email);
    expect(root.getAttribute('data-sign-in')).toBe(chosen);
    expect(document.documentElement.lang).toBe(chosen);
    localStorage.removeItem(CHOSEN_LANGUAGE_KEY);
  });

  it('holds Enter back until the script has taken over, so the page does not reload', () => {
    const form = openPage('/', ['en']).querySelector('form');
    const submit = new Event('submit', { cancelable: true });
    form?.dispatchEvent(submit);
    expect(submit.defaultPrevented).toBe(true);
  });
});

const trader = { email: 'ayse@example.com', display_name: 'Ayşe', plan: 'free' };
const session = { status: 200, body: { tokens: { access_token: 'a-1', refresh_token: 'r-1' }, user: trader } };

async function start(root: HTMLElement, language: Language): Promise<void> {
  createI18n(language);
  // act lets the take-over and its effects finish before the test goes on.
  await act(async () => {
    started = startApp(root, language);
  });
}

// Signing in loads the frame's code for the first time, slow on a busy machine.
describe('the start script taking over', { timeout: 20_000 }, () => {
  it('keeps the drawn fields and what was typed into them before, then signs in', async () => {
    const seen = fakeService({ 'POST /auth/login': session, 'GET /health': { status: 200, body: {} } });
    const user = userEvent.setup();
    const root = openPage('/', ['en-US']);
    const email = screen.getByLabelText('Email');
    await user.keyboard('Ayse@Example.com');

    await start(root, 'en');
    expect(screen.getByLabelText('Email')).toBe(email);
    await user.type(screen.getByLabelText('Password'), 'password1{Enter}');
    await waitFor(() => expect(location.pathname).toBe('/dashboard'));
    expect(seen.find((request) => request.path === '/auth/login')?.body).toEqual({
      email: 'ayse@example.com',
      password: 'password1',
    });
    expect(pageErrors).toEqual([]);
  });

  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]>([
    ['Enter', (user) => user.keyboard('{Enter}')],
    ['a click on Sign In', (user) => user.click(screen.getByRole('button', { name: en.login.submit }))],
  ])('signs in once the script has taken over when %s came before it', async (_case, press) => {
    const seen = fakeService({ 'POST /auth/login': session, 'GET /health': { status: 200, body: {} } });
    const user = userEvent.setup();
    const root = openPage('/', ['en-US']);
    await user.keyboard('ayse@example.com');
    await user.click(screen.getByLabelText('Password'));
    await user.keyboard('password1');
    await press(user);
    expect(seen.filter((request) => request.path === '/auth/login')).toHaveLength(0);

    await start(root, 'en');
    await waitFor(() => expect(location.pathname).toBe('/dashboard'));
    expect(seen.filter((request) => request.path === '/auth/login').map((request) => request.body)).toEqual([
      { email: 'ayse@example.com', password: 'password1' },
    ]);
    expect(pageErrors).toEqual([]);
  });

  it('leaves the keyboard in the field the trader moved to before', async () => {
    const user = userEvent.setup();
    const root = openPage('/', ['en-US']);
    await user.click(screen.getByLabelText('Password'));
    await start(root, 'en');
    await user.keyboard('password1');
    expect(screen.getByLabelText('Password')).toHaveProperty('value', 'password1');
    expect(screen.getByLabelText('Email')).toHaveProperty('value', '');
  });

  it('opens the sign-up form when its button was pressed before the script ran', async () => {
    const user = userEvent.setup();
    const root = openPage('/', ['en-US']);
    await user.click(screen.getByRole('button', { name: en.login.register }));
    expect(screen.queryByLabelText(en.login.displayName)).toBeNull();
    await start(root, 'en');
    expect(await screen.findByLabelText(en.login.displayName)).toBe(document.activeElement);
  });

  it('takes over the Turkish screen in Turkish and answers its buttons', async () => {
    const root = openPage('/', ['tr-TR']);
    const heading = screen.getByRole('heading');
    await start(root, 'tr');
    await userEvent.setup().click(screen.getByRole('button', { name: tr.login.register }));
    expect(await screen.findByLabelText(tr.login.displayName)).toBe(document.activeElement);
    expect(screen.getByRole('heading')).toBe(heading);
    expect(pageErrors).toEqual([]);
  });

  it('draws from scratch when the drawn screen is not in the language starting', async () => {
    const root = openPage('/', ['en-US']);
    const drawnEmail = screen.getByLabelText(en.login.email);
    await start(root, 'tr');
    const email = await screen.findByLabelText(tr.login.email);
    expect(email).not.toBe(drawnEmail);
    expect(screen.queryByLabelText(en.login.email)).toBeNull();
    expect(root.hasAttribute('data-sign-in')).toBe(false);
  });
});
