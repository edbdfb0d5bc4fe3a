import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { loadEnv, runnerImport, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { apiBaseUrlProblem } from './api/baseUrl.ts';

const root = fileURLToPath(new URL('.', import.meta.url));
const appVersion = readFileSync(new URL('../VERSION', import.meta.url), 'utf8').trim();

// A service address that cannot work fails the build instead of every call at run time.
function checkApiBaseUrl(mode: string): void {
  const problem = apiBaseUrlProblem(loadEnv(mode, root, 'VITE_').VITE_API_BASE_URL);
  if (problem !== undefined) {
    throw new Error(`VITE_API_BASE_URL: ${problem}; expected an address such as https://journal.example.com/api/v1`);
  }
}

// The sign-in screen, drawn into the page at build time: every start shows it, and this
// way its first paint need not wait for the start script to load and run.
function signInScreen(): Plugin {
  return {
    name: 'keldran-sign-in-screen',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        const { module } = await runnerImport<{ withSignInScreen: (page: string) => string }>(
          fileURLToPath(new URL('./app/prerender.tsx', import.meta.url)),
          { root, configFile: false, logLevel: 'warn', define: { __APP_VERSION__: JSON.stringify(appVersion) } },
        );
        return module.withSignInScreen(html);
      },
    },
  };
}

export default defineConfig(({ mode }) => {
  checkApiBaseUrl(mode);
  return {
    root,
    base: '/',
    plugins: [react(), tailwindcss(), signInScreen()],
    define: {
      __APP_VERSION__: JSON.stringify(appVersion),
    },
    build: {
      outDir: fileURLToPath(new URL('../frontend', import.meta.url)),
      emptyOutDir: true,
      // Every font stays a file of its own under /assets/.
      assetsInlineLimit: (file: string) => (/\.woff2?$/.test(file) ? false : undefined),
    },
    server: { port: 5173, strictPort: true },
    test: {
      environment: 'jsdom',
      setupFiles: ['./test/setup.ts'],
      include: ['**/*.test.{ts,tsx}'],
      exclude: ['node_modules/**', 'e2e/**'],
    },
  };
});
