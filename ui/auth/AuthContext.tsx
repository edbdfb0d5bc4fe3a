import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { authLogin, authMe, authRegister, type User } from '../api/auth';
import { clearTokens, getAccessToken } from '../api/tokens';
import { endsSession, retryDelayMs } from './sessionCheck';

export type AuthState = {
  user: User | null;
  /** True until the start-up check of a stored token has ended, then false for good. */
  loading: boolean;
  /** The start-up check could not reach the service and is tried again until it does. */
  unreachable: boolean;
  login: (email: string, password: string) => Promise<void>;
  register: (email: string, password: string, displayName: string) => Promise<void>;
  logout: () => void;
};

const AuthContext = createContext<AuthState | null>(null);

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<User | null>(null);
  const [loading, setLoading] = useState(() => getAccessToken() !== null);
  const [unreachable, setUnreachable] = useState(false);

  useEffect(() => {
    const checked = getAccessToken();
    if (checked === null) return;
    let current = true;
    let retry: ReturnType<typeof setTimeout> | undefined;
    const settle = () => {
      setUnreachable(false);
      setLoading(false);
    };
    const check = (failures: number) => {
      authMe().then(
        (me) => {
          if (!current) return;
          // A session started on the sign-in screen meanwhile is newer than the account checked.
          if (getAccessToken() === checked) setUser(me);
          settle();
        },
        (error: unknown) => {
          if (!current) return;
          const replaced = getAccessToken() !== checked;
          if (endsSession(error) || replaced) {
            if (!replaced) clearTokens();
            settle();
            return;
          }
          setUnreachable(true);
          retry = setTimeout(() => check(failures + 1), retryDelayMs(failures + 1));
        },
      );
    };
    check(0);
    return () => {
      current = false;
      clearTimeout(retry);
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

  const value = useMemo(
    () => ({ user, loading, unreachable, login, register, logout }),
    [user, loading, unreachable, login, register, logout],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthState {
  const state = useContext(AuthContext);
  if (state === null) throw new Error('useAuth must be used within AuthProvider');
  return state;
}
