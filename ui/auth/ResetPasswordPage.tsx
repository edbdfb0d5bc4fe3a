import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, Navigate, useSearchParams } from 'react-router';
import { authResetPassword } from '../api/auth';
import { AuthColumn } from './AuthColumn';
import { useAuth } from './AuthContext';
import { MIN_PASSWORD_LENGTH, failureText } from './credentials';
import { FormField } from './FormField';
import { FormMessages } from './FormMessages';

/** Sets a new password with the token of a reset link; signs nobody in. */
export function ResetPasswordPage() {
  const { t } = useTranslation();
  const { user } = useAuth();
  const [searchParams] = useSearchParams();
  // Read once: the token belongs to the link the screen was opened with.
  const [token] = useState(() => searchParams.get('token') ?? '');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [error, setError] = useState('');
  const [done, setDone] = useState(false);
  const [submitting, setSubmitting] = useState(false);

  if (user) return <Navigate to="/dashboard" replace />;

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setError('');
    if (token === '') {
      setError(t('login.resetInvalid'));
      return;
    }
    if (password !== confirmation) {
      setError(t('login.passwordMismatch'));
      return;
    }
    setSubmitting(true);
    try {
      await authResetPassword(token, password);
      setDone(true);
    } catch (failure) {
      setError(failureText(failure, t('login.resetFailed'), t));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <AuthColumn>
      <div className="mb-8">
        <h1 className="text-2xl font-bold text-text-primary">{t('login.resetTitle')}</h1>
        <p className="text-sm text-text-secondary">{t('login.resetDescription')}</p>
      </div>
      {done ? (
        <div>
          <p role="status" className="text-sm text-text-primary">
            {t('login.resetSuccess')}
          </p>
          <Link
            to="/login"
            className="mt-4 inline-block rounded-sm text-sm font-medium text-accent hover:text-accent-hover"
          >
            {t('login.backToLogin')}
          </Link>
        </div>
      ) : (
        <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)}>
          <FormField
            label={t('login.newPassword')}
            type="password"
            autoComplete="new-password"
            required
            minLength={MIN_PASSWORD_LENGTH}
            autoFocus
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
          <FormField
            label={t('login.confirmPassword')}
            type="password"
            autoComplete="new-password"
            required
            minLength={MIN_PASSWORD_LENGTH}
            value={confirmation}
            onChange={(event) => setConfirmation(event.target.value)}
          />
          <FormMessages error={error} />
          <button type="submit" className="btn-primary w-full" disabled={submitting}>
            {t('login.resetSubmit')}
          </button>
        </form>
      )}
    </AuthColumn>
  );
}
