import { Suspense } from 'react';
import { BrowserRouter } from 'react-router';
import { AuthProvider } from '../auth/AuthContext';
import { LoadingScreen } from '../frame/LoadingScreen';
import { AppRoutes } from './routes';

/** The screens inside the router; the build draws the same tree at /login into the page. */
export function AppScreens() {
  return (
    <Suspense fallback={<LoadingScreen />}>
      <AppRoutes />
    </Suspense>
  );
}

/** The whole interface: the session state around the router. */
export function App() {
  return (
    <AuthProvider>
      <BrowserRouter>
        <AppScreens />
      </BrowserRouter>
    </AuthProvider>
  );
}
