import { render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { I18nextProvider } from 'react-i18next';
import { MemoryRouter, useLocation, useNavigate, type Location, type NavigateFunction } from 'react-router';
import { AppRoutes } from '../app/routes';
import { AuthProvider } from '../auth/AuthContext';
import { LoadingScreen } from '../frame/LoadingScreen';
import type { Language } from '../i18n/language';
import { createI18n } from '../i18n/setup';

export type RenderedApp = {
  /** The router's current location. */
  location: () => Location;
  /** Moves through the history, as the browser's back (-1) and forward (1) do. */
  go: (delta: number) => void;
  i18n: ReturnType<typeof createI18n>;
};

/** The whole interface as `main` draws it, on an in-memory history holding `entries`. */
export function renderApp(entries: string[], language: Language = 'en'): RenderedApp {
  const i18n = createI18n(language);
  const probe: { location?: Location; navigate?: NavigateFunction } = {};
  function RouterProbe() {
    probe.location = useLocation();
    probe.navigate = useNavigate();
    return null;
  }
  render(
    <I18nextProvider i18n={i18n}>
      <AuthProvider>
        <MemoryRouter initialEntries={entries} initialIndex={entries.length - 1}>
          <Suspense fallback={<LoadingScreen />}>
            <AppRoutes />
          </Suspense>
          <RouterProbe />
        </MemoryRouter>
      </AuthProvider>
    </I18nextProvider>,
  );
  return {
    location: () => {
      if (!probe.location) throw new Error('the router has not drawn yet');
      return probe.location;
    },
    go: (delta) => {
      if (!probe.navigate) throw new Error('the router has not drawn yet');
      void probe.navigate(delta);
    },
    i18n,
  };
}

/** Waits for the signed-in frame (its sign-out button); a screen's code may take a moment to load. */
export function findFrame(): Promise<HTMLElement> {
  return screen.findByRole('button', { name: 'Sign out' }, { timeout: 5000 });
}
