import { Suspense } from 'react';
import { BrowserRouter } from 'react-router';
import { AuthProvider } from '../auth/AuthContext';
import { LoadingScreen } from '../frame/LoadingScreen';
import { AppRoutes } from './routes';

/** The whole interface: the session state around the router. */
export function App() {
  return (
    <AuthProvider>
      <BrowserRouter>
        <Suspense fallback={<LoadingScreen />}>
          <AppRoutes />
        </Suspense>
      </BrowserRouter>
    </AuthProvider>
  );
}
