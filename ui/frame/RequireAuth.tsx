import { Navigate, Outlet } from 'react-router';
import { useAuth } from '../auth/AuthContext';
import { LoadingScreen } from './LoadingScreen';

/** Lets only a signed-in user through; the address asked for is not remembered. */
export function RequireAuth() {
  const { user, loading, unreachable } = useAuth();
  if (loading) return <LoadingScreen offline={unreachable} />;
  if (!user) return <Navigate to="/login" replace />;
  return <Outlet />;
}
