import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { defineConfig } from '@playwright/test';
import { E2E_UI_ORIGIN, E2E_UI_PORT } from './e2e/support/ports';

// Each port gets its own build folder, so runs on different ports never share one and
// the embedded tree under ../frontend is left alone; previews on other ports may run beside it.
const outDir = join(tmpdir(), `keldran-e2e-ui-${E2E_UI_PORT}`);

export default defineConfig({
  testDir: './e2e',
  timeout: 60_000,
  expect: { timeout: 10_000 },
  fullyParallel: false,
  forbidOnly: !!process.env.CI,
  reporter: [['list']],
  outputDir: join(tmpdir(), `keldran-e2e-results-${E2E_UI_PORT}`),
  use: {
    baseURL: E2E_UI_ORIGIN,
    browserName: 'chromium',
    headless: true,
    trace: 'retain-on-failure',
    launchOptions: {
      // Debian's Chromium, kept quiet on a closed network.
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
  webServer: {
    command: `npx vite build --logLevel warn --emptyOutDir --outDir "${outDir}" && npx vite preview --outDir "${outDir}" --host localhost --port ${E2E_UI_PORT} --strictPort --bypass-lock`,
    url: E2E_UI_ORIGIN,
    reuseExistingServer: false,
    timeout: 300_000,
    stdout: 'ignore',
    stderr: 'pipe',
  },
});
