/**
 * Browser-test fixtures: import `test` and `expect` from here instead of @playwright/test.
 *
 *   service        a real keldran-server (../build/bin/keldran-server, or KELDRAN_SERVER_BIN)
 *                  on a free loopback port with a fresh SQLite file, shared by the tests of
 *                  one spec file and started anew for the next file; `--reset-delivery direct`,
 *                  CORS for the interface's origin. `service.apiBaseUrl`, `service.stop()`,
 *                  `service.start()` (same port and data) for offline roads. A spec that needs
 *                  other options sets them with `test.use({ serviceArgs: ['--releases', dir] })`.
 *   context, page  already carry `window.__KELDRAN_RUNTIME__ = { apiBaseUrl }` (plus anything in
 *                  `runtimeConfig`, e.g. `test.use({ runtimeConfig: { updateManifestUrl } })`),
 *                  so the built interface talks to `service`.
 *   account        a fresh account registered through the API: { email, password, displayName,
 *                  tokens, user }.
 *   signedInPage   `page` signed in as `account` (tokens in local storage), on /dashboard with
 *                  the frame drawn.
 *
 * Every request the page sends to the service and every reply it gets (and every reply of
 * `apiCall`) is held to the API description, service/api/openapi.yaml; a mismatch fails the test.
 * A road that sends a request against the description on purpose says so first:
 * `contractExpectations.invalidRequests.add('POST /trades')`.
 *
 * Helpers: `registerAccount(service, overrides?)`, `signIn(page, tokens, path?)`,
 * `apiCall(service, path, { method, body, token })` to check what the service stored.
 */
import { test as base, expect, type Page } from '@playwright/test';
import { apiContract, watchApiContract, type ContractExpectations } from './contract';
import { JournalService } from './service';

export { expect };

export type Tokens = { access_token: string; refresh_token: string };

export type Account = {
  email: string;
  password: string;
  displayName: string;
  tokens: Tokens;
  user: { email: string; display_name: string; plan?: string };
};

let accountCounter = 0;

/** Calls the service directly (not through the browser) and returns the parsed reply. */
export async function apiCall<T = unknown>(
  service: JournalService,
  path: string,
  { method = 'GET', body, token }: { method?: string; body?: unknown; token?: string } = {},
): Promise<{ status: number; body: T }> {
  const headers: Record<string, string> = {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  const reply = await fetch(`${service.apiBaseUrl}${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  const mismatches = apiContract.checkReply({
    method,
    path: new URL(reply.url).pathname,
    status: reply.status,
    body: text,
  });
  if (mismatches.length > 0) throw new Error(`reply does not match the API description:\n${mismatches.join('\n')}`);
  return { status: reply.status, body: (text === '' ? undefined : JSON.parse(text)) as T };
}

export async function registerAccount(
  service: JournalService,
  overrides: Partial<Pick<Account, 'email' | 'password' | 'displayName'>> = {},
): Promise<Account> {
  accountCounter += 1;
  const email = overrides.email ?? `trader${accountCounter}-${process.pid}-${Date.now()}@example.com`;
  const password = overrides.password ?? 'correct horse battery';
  const displayName = overrides.displayName ?? `Trader ${accountCounter}`;
  const reply = await apiCall<{ tokens: Tokens; user: Account['user'] }>(service, '/auth/register', {
    method: 'POST',
    body: { email, password, display_name: displayName },
  });
  if (reply.status !== 201) throw new Error(`registration failed with ${reply.status}: ${JSON.stringify(reply.body)}`);
  return { email, password, displayName, tokens: reply.body.tokens, user: reply.body.user };
}

/**
 * Waits until the interface's script has taken the page over. The sign-in screen arrives
 * drawn, and the page loads its script only after the first paint: a road that is not about
 * that moment starts once the screen answers.
 */
export async function waitForInterface(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const root = document.getElementById('root');
    return root !== null && Object.keys(root).some((key) => key.startsWith('__reactContainer'));
  });
}

/** Stores the token pair as the interface does at sign-in, then opens `path`. */
export async function signIn(page: Page, tokens: Tokens, path = '/dashboard'): Promise<void> {
  await page.goto('/login');
  await page.evaluate((pair) => {
    localStorage.setItem('keldra_access_token', pair.access_token);
    localStorage.setItem('keldra_refresh_token', pair.refresh_token);
  }, tokens);
  await page.goto(path);
  await expect(page.getByRole('button', { name: /sign out|çıkış/i })).toBeVisible();
}

type WorkerFixtures = {
  serviceHolder: { file?: string; args?: string; service?: JournalService };
};

type TestFixtures = {
  serviceArgs: string[];
  runtimeConfig: Record<string, string>;
  service: JournalService;
  contractExpectations: ContractExpectations;
  account: Account;
  signedInPage: Page;
};

export const test = base.extend<TestFixtures, WorkerFixtures>({
  serviceArgs: [[], { option: true }],
  runtimeConfig: [{}, { option: true }],

  // One service per spec file: a test of the next file (or with other options) gets a new one.
  serviceHolder: [
    async ({}, use) => {
      const holder: WorkerFixtures['serviceHolder'] = {};
      await use(holder);
      await holder.service?.dispose();
    },
    { scope: 'worker' },
  ],

  service: async ({ serviceHolder, serviceArgs }, use, testInfo) => {
    const args = JSON.stringify(serviceArgs);
    if (serviceHolder.file !== testInfo.file || serviceHolder.args !== args || !serviceHolder.service) {
      await serviceHolder.service?.dispose();
      serviceHolder.service = await JournalService.create(serviceArgs);
      serviceHolder.file = testInfo.file;
      serviceHolder.args = args;
    }
    // A test that stopped the service leaves it running again for the next one.
    await serviceHolder.service.start();
    await use(serviceHolder.service);
  },

  contractExpectations: async ({}, use) => {
    await use({ invalidRequests: new Set() });
  },

  context: async ({ context, service, runtimeConfig, contractExpectations }, use) => {
    await context.addInitScript(
      (config) => {
        window.__KELDRAN_RUNTIME__ = config;
      },
      { apiBaseUrl: service.apiBaseUrl, ...runtimeConfig },
    );
    const contract = watchApiContract(context, service.apiBaseUrl, contractExpectations);
    await use(context);
    expect(await contract.settle(), 'requests and replies that do not match service/api/openapi.yaml').toEqual([]);
  },

  account: async ({ service }, use) => {
    await use(await registerAccount(service));
  },

  signedInPage: async ({ page, account }, use) => {
    await signIn(page, account.tokens);
    await use(page);
  },
});
