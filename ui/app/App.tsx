import { Suspense, useEffect, type ReactNode } from 'react';
import { BrowserRouter } from 'react-router';
import { AuthProvider } from '../auth/AuthContext';
import { LoadingScreen } from '../frame/LoadingScreen';
import { AppRoutes } from './routes';

// Draws nothing of its own: the build's markup and the tree stay alike with or without it.
function Shown({ onShown, children }: { onShown?: () => void; children: ReactNode }) {
  useEffect(() => onShown?.(), [onShown]);
  return children;
}

/**
 * The screens inside the router; the build draws the same tree at /login into the page.
 * `onShown` runs once the screens are live, a drawn page's included.
 */
export function AppScreens({ onShown }: { onShown?: () => void }) {
  return (
    <Suspense fallback={<LoadingScreen />}>
      <Shown onShown={onShown}>
        <AppRoutes />
      </Shown>
    </Suspense>
  );
}

/** The whole interface: the session state around the router. */
export function App({ onShown }: { onShown?: () => void }) {
  return (
    <AuthProvider>
      <BrowserRouter>
        <AppScreens onShown={onShown} />
      </BrowserRouter>
    </AuthProvider>
  );
}
