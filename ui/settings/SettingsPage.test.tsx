import { offDescription } from '../test/offDescription';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogItem, CatalogKind } from '../api/catalogs';
import type { UserSettings } from '../api/settings';
import { ACCESS_TOKEN_KEY, clearTokens, storeTokens } from '../api/tokens';
import { AuthProvider } from '../auth/AuthContext';
import { ConnectionProvider } from '../frame/ConnectionContext';
import { subscribeToToasts, type ToastMessage } from '../frame/toast';
import { createI18n } from '../i18n/setup';

import { SettingsPage } from './SettingsPage';

type Request = { method: string; path: string; body: unknown };
type Handler = (request: Request) => Response | Promise<Response>;

const USER = { email: 'ada@example.com', display_name: 'Ada', plan: 'free' };

function settings(overrides: Partial<UserSettings> = {}): UserSettings {
  return {
    display_name: 'Ada Lovelace',
    email: 'ada@example.com',
    plan: 'free',
    timezone: 'UTC',
    starting_capital: null,
    monthly_goal_percent: null,
    ...overrides,
  };
}

function failure(status: number, detail: string): Response {
  return Response.json({ title: 'Failure', status, detail }, { status });
}

let requests: Request[];
let handlers: Map<string, Handler>;
let toasts: ToastMessage[];
let healthy: boolean;
let unsubscribe: () => void;
let catalogs: Record<CatalogKind, CatalogItem[]>;

function on(method: string, path: string, handler: Handler) {
  handlers.set(`${method} ${path}`, handler);
}

beforeEach(() => {
  requests = [];
  toasts = [];
  healthy = true;
  handlers = new Map();
  catalogs = {
    emotions: [{ id: 'e1', name: 'Calm', color: '#0f7b6c', is_system: true }],
    tags: [],
    strategies: [{ id: 's1', name: 'Breakout', is_system: true }],
  };
  unsubscribe = subscribeToToasts((toast) => toasts.push(toast));
  storeTokens({ access_token: 'access-1', refresh_token: 'refresh-1' });
  on('GET', '/auth/me', () => Response.json(USER));
  on('GET', '/settings', () => Response.json(settings()));
  for (const kind of ['emotions', 'tags', 'strategies'] as const) {
    on('GET', `/${kind}`, () => Response.json(catalogs[kind]));
  }
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const path = new URL(url).pathname.replace(/^.*\/api\/v1/, '');
      if (path === '/health') {
        if (!healthy) throw new TypeError('Failed to fetch');
        return Response.json({ status: 'ok' });
      }
      const method = init.method ?? 'GET';
      const request = {
        method,
        path,
        body: typeof init.body === 'string' ? (JSON.parse(init.body) as unknown) : undefined,
      };
      requests.push(request);
      const handler = handlers.get(`${method} ${path}`);
      if (!handler) throw new Error(`unexpected request ${method} ${path}`);
      return handler(request);
    }),
  );
});

afterEach(() => {
  unsubscribe();
  vi.unstubAllGlobals();
  clearTokens();
});

/** The page in its providers, without waiting for anything it loads. */
function showPage({ periodMs = 60_000 } = {}) {
  const i18n = createI18n('en');
  render(
    <I18nextProvider i18n={i18n}>
      <AuthProvider>
        <ConnectionProvider lostMessage="lost" restoredMessage="restored" periodMs={periodMs}>
          <SettingsPage />
        </ConnectionProvider>
      </AuthProvider>
    </I18nextProvider>,
  );
  return i18n;
}

async function renderPage({ periodMs = 60_000 } = {}) {
  const i18n = showPage({ periodMs });
  await screen.findByText('Calm');
  return { user: userEvent.setup(), i18n };
}

function field(name: string): HTMLInputElement {
  return screen.getByRole(name === 'Timezone' ? 'combobox' : 'textbox', { name }) as HTMLInputElement;
}

function saveButtonOf(name: string): HTMLButtonElement {
  const card = field(name).closest('form') as HTMLElement;
  return within(card).getByRole('button') as HTMLButtonElement;
}

function sent(method: string, path: string): Request[] {
  return requests.filter((request) => request.method === method && request.path === path);
}

const toastTexts = () => toasts.map((toast) => [toast.message, toast.variant]);

describe('SettingsPage loading', () => {
  it('fills the profile and the fields from the record', async () => {
    on('GET', '/settings', () =>
      Response.json(
        settings({
          plan: offDescription('pro plus'),
          timezone: 'Europe/Berlin',
          starting_capital: '1000.5',
          monthly_goal_percent: '5',
        }),
      ),
    );
    await renderPage();
    await screen.findByText('Ada Lovelace');
    expect(screen.getByText('Pro Plus')).toBeTruthy();
    expect(field('Timezone').value).toBe('Europe/Berlin');
    expect(field('Starting Capital').value).toBe('1000.5');
    expect(field('Monthly Goal (%)').value).toBe('5');
  });

  it('shows Europe/Istanbul for an account without a zone, and saving sends it', async () => {
    on('GET', '/settings', () => Response.json(settings({ timezone: offDescription(null) })));
    on('PATCH', '/settings', () => Response.json(settings({ timezone: 'Europe/Istanbul' })));
    const { user } = await renderPage();
    await vi.waitFor(() => expect(field('Timezone').value).toBe('Europe/Istanbul'));
    await user.click(saveButtonOf('Timezone'));
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Timezone updated', 'success']]));
    expect(sent('PATCH', '/settings').map((request) => request.body)).toEqual([{ timezone: 'Europe/Istanbul' }]);
  });

  it('keeps the profile of the signed-in user and empty fields when the load fails; a save then sends the empty zone', async () => {
    on('GET', '/settings', () => failure(500, 'Internal error'));
    on('PATCH', '/settings', () => failure(422, 'Unknown time zone'));
    const { user } = await renderPage();
    expect(await screen.findByText('Ada')).toBeTruthy();
    expect(screen.getByText('Free')).toBeTruthy();
    expect(field('Timezone').value).toBe('');
    expect(field('Timezone').placeholder).toBe('Europe/Istanbul');
    await user.click(saveButtonOf('Timezone'));
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Could not update timezone', 'error']]));
    expect(sent('PATCH', '/settings').map((request) => request.body)).toEqual([{ timezone: '' }]);
    expect(screen.queryByText(/Unknown time zone/)).toBeNull();
  });
});

describe('SettingsPage saves', () => {
  it.each([
    [
      'Starting Capital',
      '1000.50',
      { starting_capital: '1000.50' },
      { starting_capital: '1000.5' },
      '1000.5',
      'Starting capital saved',
    ],
    [
      'Monthly Goal (%)',
      '7.50',
      { monthly_goal_percent: '7.50' },
      { monthly_goal_percent: '7.5' },
      '7.5',
      'Monthly goal saved',
    ],
    ['Monthly Goal (%)', '', { monthly_goal_percent: '' }, { monthly_goal_percent: null }, '', 'Monthly goal saved'],
    [
      'Timezone',
      ' Asia/Tokyo',
      { timezone: ' Asia/Tokyo' },
      { timezone: 'Asia/Tokyo' },
      ' Asia/Tokyo',
      'Timezone updated',
    ],
  ])(
    '%s: %j is sent as %j, and the field shows what the service stored',
    async (name, typed, body, stored, shown, toast) => {
      on('GET', '/settings', () => Response.json(settings({ starting_capital: '10', monthly_goal_percent: '3' })));
      on('PATCH', '/settings', () => Response.json(settings(stored)));
      const { user } = await renderPage();
      await vi.waitFor(() => expect(field('Starting Capital').value).toBe('10'));
      await user.clear(field(name));
      if (typed !== '') await user.type(field(name), typed);
      await user.click(saveButtonOf(name));
      await vi.waitFor(() => expect(toastTexts()).toEqual([[toast, 'success']]));
      expect(sent('PATCH', '/settings').map((request) => request.body)).toEqual([body]);
      expect(field(name).value).toBe(shown);
    },
  );

  it.each([
    ['Starting Capital', '1000,50', { starting_capital: '1000.50' }],
    ['Starting Capital', ' 2500 ', { starting_capital: '2500' }],
    ['Monthly Goal (%)', '5,5', { monthly_goal_percent: '5.5' }],
    ['Monthly Goal (%)', ',5', { monthly_goal_percent: '0.5' }],
  ])('%s: reads %j as typed, a decimal comma included, and sends %j', async (name, typed, body) => {
    on('PATCH', '/settings', () => Response.json(settings()));
    const { user } = await renderPage();
    await user.type(field(name), typed);
    await user.click(saveButtonOf(name));
    await vi.waitFor(() => expect(sent('PATCH', '/settings').map((request) => request.body)).toEqual([body]));
  });

  it.each([
    ['Starting Capital', '1 000', 'Enter the starting capital as a number of 0 or more, such as 1000 or 1000,50'],
    ['Starting Capital', '12.5%', 'Enter the starting capital as a number of 0 or more, such as 1000 or 1000,50'],
    ['Starting Capital', 'abc', 'Enter the starting capital as a number of 0 or more, such as 1000 or 1000,50'],
    ['Starting Capital', '-5', 'Enter the starting capital as a number of 0 or more, such as 1000 or 1000,50'],
    ['Monthly Goal (%)', '5,5,5', 'Enter the monthly goal as a number from 0 to 1000, such as 5 or 2,5'],
    ['Monthly Goal (%)', '1001', 'Enter the monthly goal as a number from 0 to 1000, such as 5 or 2,5'],
  ])(
    "%s: refuses %j with the field's message, sends nothing and keeps the stored value",
    async (name, typed, message) => {
      on('GET', '/settings', () => Response.json(settings({ starting_capital: '10', monthly_goal_percent: '3' })));
      const { user } = await renderPage();
      await vi.waitFor(() => expect(field('Starting Capital').value).toBe('10'));
      await user.clear(field(name));
      await user.type(field(name), typed);
      await user.click(saveButtonOf(name));
      expect(screen.getByRole('alert').textContent).toBe(message);
      expect(field(name).getAttribute('aria-invalid')).toBe('true');
      expect(sent('PATCH', '/settings')).toEqual([]);
      expect(toastTexts()).toEqual([]);
      expect(field(name).value).toBe(typed);
      await user.type(field(name), '{Backspace}');
      expect(screen.queryByRole('alert')).toBeNull();
    },
  );

  it('keeps a saved value when the first load of the page lands after the save, filling the other fields', async () => {
    let answerLoad = (_response: Response) => {};
    on('GET', '/settings', () => new Promise<Response>((resolve) => (answerLoad = resolve)));
    on('PATCH', '/settings', () => Response.json(settings({ starting_capital: '500' })));
    showPage();
    const user = userEvent.setup();
    await screen.findByText('Calm');
    await user.type(field('Starting Capital'), '500');
    await user.click(saveButtonOf('Starting Capital'));
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Starting capital saved', 'success']]));
    await act(async () => answerLoad(Response.json(settings({ starting_capital: '10', timezone: 'Asia/Tokyo' }))));
    expect(field('Starting Capital').value).toBe('500');
    expect(field('Timezone').value).toBe('Asia/Tokyo');
    expect(screen.getByText('Ada Lovelace')).toBeTruthy();
  });

  it('reports a refused save with its own toast and keeps the typed text and the record', async () => {
    on('GET', '/settings', () => Response.json(settings({ plan: 'free', starting_capital: '10' })));
    on('PATCH', '/settings', () => failure(422, 'must be a decimal ≥ 0'));
    const { user } = await renderPage();
    await vi.waitFor(() => expect(field('Starting Capital').value).toBe('10'));
    await user.clear(field('Starting Capital'));
    await user.type(field('Starting Capital'), '25');
    await user.click(saveButtonOf('Starting Capital'));
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Could not save starting capital', 'error']]));
    expect(field('Starting Capital').value).toBe('25');
    expect(screen.getByText('Ada Lovelace')).toBeTruthy();
  });

  it('shows Loading… only on the save that runs, and the others stay usable', async () => {
    let answer = (_response: Response) => {};
    on('PATCH', '/settings', () => new Promise<Response>((resolve) => (answer = resolve)));
    const { user } = await renderPage();
    await user.type(field('Monthly Goal (%)'), '5');
    await user.click(saveButtonOf('Monthly Goal (%)'));
    expect(saveButtonOf('Monthly Goal (%)').textContent).toBe('Loading…');
    expect(saveButtonOf('Monthly Goal (%)').disabled).toBe(true);
    expect(saveButtonOf('Starting Capital').disabled).toBe(false);
    await act(async () => answer(Response.json(settings({ monthly_goal_percent: '5' }))));
    expect(saveButtonOf('Monthly Goal (%)').textContent).toBe('Save');
  });
});

describe('SettingsPage password change', () => {
  async function fillPasswords(
    user: ReturnType<typeof userEvent.setup>,
    current: string,
    next: string,
    confirm: string,
  ) {
    for (const [name, text] of [
      ['Current password', current],
      ['New password', next],
      ['Confirm password', confirm],
    ] as const) {
      if (text !== '') await user.type(screen.getByLabelText(name), text);
    }
  }

  const updateButton = () => screen.getByRole('button', { name: 'Update password' }) as HTMLButtonElement;
  const passwordValues = () =>
    ['Current password', 'New password', 'Confirm password'].map(
      (name) => (screen.getByLabelText(name) as HTMLInputElement).value,
    );

  it('shows the 8-character rule on the card and ties it to the new password', async () => {
    await renderPage();
    const rule = screen.getByText('At least 8 characters.');
    const described = screen.getByLabelText('New password').getAttribute('aria-describedby');
    expect(described).toBe(rule.id);
    expect(screen.getByLabelText('New password').getAttribute('minlength')).toBe('8');
  });

  it('needs the current and the new password before the button is enabled', async () => {
    const { user } = await renderPage();
    expect(updateButton().disabled).toBe(true);
    await fillPasswords(user, 'old secret', '', '');
    expect(updateButton().disabled).toBe(true);
    await fillPasswords(user, '', 'new secret', '');
    expect(updateButton().disabled).toBe(false);
  });

  it('refuses differing passwords without a request, keeping the texts', async () => {
    const { user } = await renderPage();
    await fillPasswords(user, 'old secret', 'new secret', '');
    await user.click(updateButton());
    expect(toastTexts()).toEqual([['Passwords do not match', 'error']]);
    expect(sent('PATCH', '/settings/password')).toEqual([]);
    expect(passwordValues()).toEqual(['old secret', 'new secret', '']);
  });

  it('sends both passwords as typed, empties the fields and stays signed in', async () => {
    on('PATCH', '/settings/password', () => new Response(null, { status: 204 }));
    const { user } = await renderPage();
    await fillPasswords(user, ' old secret', 'new secret ', 'new secret ');
    await user.click(updateButton());
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Password updated', 'success']]));
    expect(sent('PATCH', '/settings/password').map((request) => request.body)).toEqual([
      { current_password: ' old secret', new_password: 'new secret ' },
    ]);
    expect(passwordValues()).toEqual(['', '', '']);
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('access-1');
  });

  it('keeps the texts after a refused change and never shows the service message', async () => {
    on('PATCH', '/settings/password', () => failure(400, 'Current password is incorrect'));
    const { user } = await renderPage();
    await fillPasswords(user, 'wrong', 'new secret', 'new secret');
    await user.click(updateButton());
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Could not change password', 'error']]));
    expect(passwordValues()).toEqual(['wrong', 'new secret', 'new secret']);
    expect(screen.queryByText('Current password is incorrect')).toBeNull();
  });
});

describe('SettingsPage catalogs', () => {
  const card = (title: string) => screen.getByRole('region', { name: title });
  const names = (title: string) =>
    within(card(title))
      .queryAllByRole('listitem')
      .map((line) => line.textContent);

  it('adds a tag and then reloads all three lists', async () => {
    on('POST', '/tags', (request) => {
      catalogs.tags = [{ id: 't1', name: (request.body as { name: string }).name, color: '#2383e2' }];
      catalogs.emotions = [...catalogs.emotions, { id: 'e2', name: 'Patient' }];
      return Response.json(catalogs.tags[0], { status: 201 });
    });
    const { user } = await renderPage();
    await user.type(within(card('Tags')).getByRole('textbox', { name: 'Name' }), '  Scalp A+ {Enter}');
    expect(await within(card('Tags')).findByText('Scalp A+')).toBeTruthy();
    expect(sent('POST', '/tags').map((request) => request.body)).toEqual([{ name: 'Scalp A+' }]);
    expect(names('Emotions')).toEqual(['Calm(system)', 'Patient']);
    for (const kind of ['emotions', 'tags', 'strategies']) expect(sent('GET', `/${kind}`)).toHaveLength(2);
    expect(toastTexts()).toEqual([['Item added', 'success']]);
  });

  it('refuses a duplicate with its toast, empties the field and leaves the lists as they were', async () => {
    on('POST', '/emotions', () => failure(409, 'An emotion with this name already exists'));
    const { user } = await renderPage();
    const nameField = within(card('Emotions')).getByRole('textbox', { name: 'Name' }) as HTMLInputElement;
    await user.type(nameField, 'calm{Enter}');
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Could not add item', 'error']]));
    expect(nameField.value).toBe('');
    expect(nameField.disabled).toBe(false);
    expect(names('Emotions')).toEqual(['Calm(system)']);
    expect(sent('GET', '/emotions')).toHaveLength(1);
    expect(screen.queryByText(/already exists/)).toBeNull();
  });

  it('lets two cards add at once, each showing Loading… on its own button', async () => {
    const answers: ((response: Response) => void)[] = [];
    const pending = () => new Promise<Response>((resolve) => answers.push(resolve));
    on('POST', '/tags', pending);
    on('POST', '/emotions', pending);
    const { user } = await renderPage();
    await user.type(within(card('Tags')).getByRole('textbox', { name: 'Name' }), 'A{Enter}');
    await user.type(within(card('Emotions')).getByRole('textbox', { name: 'Name' }), 'B{Enter}');
    expect(within(card('Tags')).getByRole('button').textContent).toBe('Loading…');
    expect(within(card('Emotions')).getByRole('button').textContent).toBe('Loading…');
    expect(within(card('Strategies')).getByRole('button').textContent).toBe('Add');
    await act(async () => answers.forEach((answer) => answer(new Response(null, { status: 204 }))));
    await vi.waitFor(() =>
      expect(toastTexts()).toEqual([
        ['Item added', 'success'],
        ['Item added', 'success'],
      ]),
    );
  });

  it('keeps the previous lists when one of the three reloads fails', async () => {
    on('POST', '/strategies', () => new Response(null, { status: 204 }));
    const { user } = await renderPage();
    catalogs.emotions = [];
    on('GET', '/tags', () => failure(500, 'Internal error'));
    await user.type(within(card('Strategies')).getByRole('textbox', { name: 'Name' }), 'Range{Enter}');
    await vi.waitFor(() => expect(toastTexts()).toEqual([['Item added', 'success']]));
    await vi.waitFor(() => expect(sent('GET', '/tags')).toHaveLength(2));
    expect(names('Emotions')).toEqual(['Calm(system)']);
  });

  it('draws the page once the catalogs are in, so the cards below them never move', async () => {
    let answer = (_response: Response) => {};
    on('GET', '/tags', () => new Promise<Response>((resolve) => (answer = resolve)));
    showPage();
    await vi.waitFor(() => expect(sent('GET', '/tags')).toHaveLength(1));
    expect(screen.queryByRole('button', { name: 'Check for updates' })).toBeNull();
    expect(screen.getByText('Loading…')).toBeTruthy();
    await act(async () => answer(Response.json([{ id: 't1', name: 'Scalp', color: null }])));
    expect(screen.getByRole('button', { name: 'Check for updates' })).toBeTruthy();
    expect(names('Tags')).toEqual(['Scalp']);
  });

  it('says when the catalogs cannot be loaded and loads them again on request', async () => {
    on('GET', '/emotions', () => failure(503, 'Unavailable'));
    showPage();
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Could not load your emotions, tags and strategies.');
    expect(screen.getByRole('button', { name: 'Check for updates' })).toBeTruthy();
    on('GET', '/emotions', () => Response.json(catalogs.emotions));
    await userEvent.setup().click(within(alert).getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Calm')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('SettingsPage offline and language', () => {
  it('disables every field and button while offline, but not the language chips', async () => {
    healthy = false;
    await renderPage({ periodMs: 30 });
    await vi.waitFor(() => expect(field('Timezone').disabled).toBe(true));
    for (const name of ['Timezone', 'Starting Capital', 'Monthly Goal (%)']) {
      expect(field(name).disabled).toBe(true);
      expect(saveButtonOf(name).disabled).toBe(true);
    }
    for (const name of ['Current password', 'New password', 'Confirm password']) {
      expect((screen.getByLabelText(name) as HTMLInputElement).disabled).toBe(true);
    }
    for (const title of ['Emotions', 'Tags', 'Strategies']) {
      expect(
        (within(screen.getByRole('region', { name: title })).getByRole('textbox') as HTMLInputElement).disabled,
      ).toBe(true);
    }
    expect((screen.getByRole('button', { name: 'Check for updates' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Türkçe' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('redraws the whole page in Turkish at once and marks the chosen chip', async () => {
    const { user } = await renderPage();
    expect(screen.getByRole('button', { name: 'English', pressed: true }).className).toContain('chip-active');
    await user.click(screen.getByRole('button', { name: 'Türkçe' }));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Ayarlar');
    expect(screen.getByRole('button', { name: 'Şifreyi güncelle' })).toBeTruthy();
    expect(screen.getAllByText('(sistem)')).toHaveLength(2);
    const turkish = screen.getByRole('button', { name: 'Türkçe', pressed: true });
    expect(turkish.className).toContain('chip-active');
    expect(screen.getByRole('button', { name: 'English', pressed: false }).className).not.toContain('chip-active');
  });
});
