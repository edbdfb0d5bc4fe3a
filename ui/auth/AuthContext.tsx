import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { authLogin, authMe, authRegister, type User } from '../api/auth';
import { clearTokens, getAccessToken } from '../api/tokens';

export type AuthState = {
  user: User | null;
  /** True until the start-up check of a stored token has ended, then false for good. */
  loading: boolean;
  login: (email: string, password: string) => Promise<void>;
  register: (email: string, password: string, displayName: string) => Promise<void>;
  logout: () => void;
};

const AuthContext = createContext<AuthState | null>(null);

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<User | null>(null);
  const [loading, setLoading] = useState(() => getAccessToken() !== null);

  useEffect(() => {
    const checked = getAccessToken();
    if (checked === null) return;
    let current = true;
    authMe()
      .then((me) => {
        if (current) setUser(me);
      })
      .catch(() => {
        // A token the service does not accept, or no service at all: start signed out. A
        // session started on the sign-in screen meanwhile holds a newer token and stays.
        if (current && getAccessToken() === checked) clearTokens();
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, []);

  const login = useCallback(async (email: string, password: string) => {
    setUser(await authLogin(email, password));
  }, []);

  const register = useCallback(async (email: string, password: string, displayName: string) => {
    setUser(await authRegister(email, password, displayName));
  }, []);

  const logout = useCallback(() => {
    clearTokens();
    setUser(null);
  }, []);

  const value = useMemo(() => ({ user, loading, login, register, logout }), [user, loading, login, register, logout]);
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthState {
  const state = useContext(AuthContext);
  if (state === null) throw new Error('useAuth must be used within AuthProvider');
  return state;
}
