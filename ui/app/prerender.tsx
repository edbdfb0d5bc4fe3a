import { StrictMode } from 'react';
import { renderToString } from 'react-dom/server';
import { StaticRouter } from 'react-router';
import { ACCESS_TOKEN_KEY } from '../api/tokens';
import { AuthProvider } from '../auth/AuthContext';
import { CHOSEN_LANGUAGE_KEY, FALLBACK_LANGUAGE, LANGUAGES, type Language } from '../i18n/language';
import { createI18n } from '../i18n/setup';
import { AppScreens } from './App';
import { SIGN_IN_LANGUAGE_ATTRIBUTE, keepStartMarkup } from './startMarkup';

// A start with no stored session: nothing is read from or written to the build machine.
const EMPTY_STORAGE: Storage = {
  length: 0,
  clear: () => undefined,
  getItem: () => null,
  key: () => null,
  removeItem: () => undefined,
  setItem: () => undefined,
};

/**
 * The sign-in screen as a signed-out start draws it in `language`. `main` hydrates this
 * markup with the same tree, so the two must stay alike: StrictMode, the session
 * provider, a router at /login, the screens.
 */
export function renderSignIn(language: Language): string {
  createI18n(language);
  const storage = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
  Object.defineProperty(globalThis, 'localStorage', { value: EMPTY_STORAGE, configurable: true });
  try {
    return renderToString(
      <StrictMode>
        <AuthProvider>
          <StaticRouter location="/login">
            <AppScreens />
          </StaticRouter>
        </AuthProvider>
      </StrictMode>,
    );
  } finally {
    if (storage) Object.defineProperty(globalThis, 'localStorage', storage);
    else Reflect.deleteProperty(globalThis, 'localStorage');
  }
}

/**
 * The page document with the sign-in screen drawn into its root, so the first paint need
 * not wait for the script: the fallback language in the root, every other language in a
 * template, and the inline script that keeps the right one (or none) before anything paints
 * and then loads the start script in place of the document's own tag.
 */
export function withSignInScreen(html: string): string {
  const root = '<div id="root"></div>';
  if (!html.includes(root)) throw new Error('the page document has no empty root to draw the sign-in screen into');
  // The inline script loads the start script itself, once it knows which screen this start shows.
  const startTag = /<script type="module" crossorigin src="([^"]+)"><\/script>\s*/.exec(html);
  if (startTag === null) throw new Error('the page document has no start script for the inline script to load');
  const templates = LANGUAGES.filter((language) => language !== FALLBACK_LANGUAGE).map(
    (language) => `<template ${SIGN_IN_LANGUAGE_ATTRIBUTE}="${language}">${renderSignIn(language)}</template>`,
  );
  const parameters = [ACCESS_TOKEN_KEY, startTag[1], CHOSEN_LANGUAGE_KEY]
    .map((value) => JSON.stringify(value))
    .join(', ');
  const script = `<script>(${keepStartMarkup.toString()})(document, ${parameters});</script>`;
  return html
    .replace(startTag[0], '')
    .replace(root, () =>
      [`<div id="root">${renderSignIn(FALLBACK_LANGUAGE)}</div>`, ...templates, script].join('\n    '),
    );
}
