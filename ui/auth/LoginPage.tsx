import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate, useNavigate } from 'react-router';
import { ApiError } from '../api/apiError';
import { authForgotPassword } from '../api/auth';
import { Logo } from '../shared/Logo';
import { AuthColumn } from './AuthColumn';
import { useAuth } from './AuthContext';
import {
  MIN_PASSWORD_LENGTH,
  REQUEST_FAILED_TEXT,
  failureText,
  normalizeEmail,
  resetPasswordAddress,
} from './credentials';
import { FormField } from './FormField';
import { FormMessages } from './FormMessages';

type Mode = 'login' | 'register' | 'forgot';

const TEXT_BUTTON = 'rounded-sm font-medium text-accent hover:text-accent-hover';

const SUBMIT_LABEL: Record<Mode, string> = {
  login: 'login.submit',
  register: 'login.register',
  forgot: 'login.forgotSubmit',
};

/**
 * The fields a refused call is about: those the service names, else (a refused sign-in or a
 * reply without fields) every field of the form; none when the service was out of reach.
 */
function refusedFields(failure: unknown, mode: Mode): readonly string[] {
  if (!(failure instanceof ApiError)) return [];
  const named = failure.fieldErrors.map((fieldError) => fieldError.field);
  if (named.length > 0) return named;
  return mode === 'forgot'
    ? ['email']
    : mode === 'login'
      ? ['email', 'password']
      : ['display_name', 'email', 'password'];
}

/** The sign-in screen: sign in, sign up, or ask for a password reset. */
export function LoginPage() {
  const { t } = useTranslation();
  const { user, login, register } = useAuth();
  const navigate = useNavigate();
  const [mode, setMode] = useState<Mode>('login');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [displayName, setDisplayName] = useState('');
  const [error, setError] = useState('');
  // The fields a refusal is about, which then carry the message as their description.
  const [refused, setRefused] = useState<readonly string[]>([]);
  const errorId = useId();
  const [info, setInfo] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const firstField = useRef<HTMLInputElement>(null);

  // The first field of each mode takes the keyboard, so a trader can type at once; a field
  // the trader already chose on the screen drawn before the script ran keeps it.
  useEffect(() => {
    const field = firstField.current;
    if (field?.form?.contains(document.activeElement)) return;
    field?.focus();
  }, [mode]);

  if (user) return <Navigate to="/dashboard" replace />;

  const tie = (field: string) =>
    refused.includes(field) ? { 'aria-invalid': true as const, 'aria-describedby': errorId } : {};

  const switchTo = (next: Mode) => {
    setError('');
    setRefused([]);
    setInfo('');
    setMode(next);
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    setError('');
    setRefused([]);
    setInfo('');
    setSubmitting(true);
    const address = normalizeEmail(email);
    try {
      if (mode === 'forgot') {
        const reply = await authForgotPassword(address);
        if (typeof reply.reset_token === 'string' && reply.reset_token !== '') {
          navigate(resetPasswordAddress(reply.reset_token));
          return;
        }
        setInfo(t('login.forgotSent'));
      } else {
        if (mode === 'login') await login(address, password);
        else await register(address, password, displayName.trim());
        navigate('/dashboard');
      }
    } catch (failure) {
      setError(failureText(failure, REQUEST_FAILED_TEXT, t));
      setRefused(refusedFields(failure, mode));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <AuthColumn>
      <div className="mb-8 flex flex-col items-center text-center">
        <Logo size={36} showWordmark wordmarkClassName="text-lg font-bold" />
        <h1 className="mt-4 text-2xl font-bold text-text-primary">{t('app.title')}</h1>
        <p className="text-sm text-text-secondary">{t('app.subtitle')}</p>
      </div>
      {mode === 'forgot' && <p className="mb-4 text-sm text-text-secondary">{t('login.forgotDescription')}</p>}
      <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)}>
        {mode === 'register' && (
          <FormField
            label={t('login.displayName')}
            type="text"
            autoComplete="name"
            required
            value={displayName}
            onChange={(event) => setDisplayName(event.target.value)}
            inputRef={firstField}
            {...tie('display_name')}
          />
        )}
        <FormField
          label={t('login.email')}
          type="email"
          autoComplete="email"
          required
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          inputRef={mode === 'register' ? undefined : firstField}
          {...tie('email')}
        />
        {mode !== 'forgot' && (
          <FormField
            label={t('login.password')}
            type="password"
            autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
            required
            minLength={MIN_PASSWORD_LENGTH}
            value={password}
            onChange={(event) => setPassword(event.target.value)}
            {...tie('password')}
          />
        )}
        <FormMessages error={error} errorId={errorId} info={info} />
        <button type="submit" className="btn-primary w-full" disabled={submitting}>
          {t(SUBMIT_LABEL[mode])}
        </button>
      </form>
      {mode === 'login' && (
        <div className="mt-3 text-center">
          <button type="button" className={`${TEXT_BUTTON} text-sm`} onClick={() => switchTo('forgot')}>
            {t('login.forgotPassword')}
          </button>
        </div>
      )}
      <p className="mt-6 text-center text-sm text-text-secondary">
        {mode === 'forgot' && (
          <button type="button" className={TEXT_BUTTON} onClick={() => switchTo('login')}>
            {t('login.backToLogin')}
          </button>
        )}
        {mode === 'login' && (
          <>
            {t('login.noAccount')}{' '}
            <button type="button" className={TEXT_BUTTON} onClick={() => switchTo('register')}>
              {t('login.register')}
            </button>
          </>
        )}
        {mode === 'register' && (
          <>
            {t('login.hasAccount')}{' '}
            <button type="button" className={TEXT_BUTTON} onClick={() => switchTo('login')}>
              {t('login.submit')}
            </button>
          </>
        )}
      </p>
    </AuthColumn>
  );
}
