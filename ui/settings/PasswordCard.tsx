import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { changePassword } from '../api/settings';
import { MIN_PASSWORD_LENGTH } from '../auth/credentials';
import { showToast } from '../frame/toast';
import { Card } from '../shared/Card';

/** Changes the account's password; the session stays signed in. */
export function PasswordCard({ isOnline }: { isOnline: boolean }) {
  const { t } = useTranslation();
  const headingId = useId();
  const ruleId = useId();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    if (!isOnline) return;
    if (next !== confirm) {
      showToast(t('login.passwordMismatch'), 'error');
      return;
    }
    setBusy(true);
    try {
      await changePassword({ current_password: current, new_password: next });
      setCurrent('');
      setNext('');
      setConfirm('');
      showToast(t('settings.passwordChanged'), 'success');
    } catch {
      showToast(t('settings.passwordFailed'), 'error');
    } finally {
      setBusy(false);
    }
  };

  const fields = [
    { label: t('settings.currentPassword'), value: current, set: setCurrent, autoComplete: 'current-password' },
    { label: t('login.newPassword'), value: next, set: setNext, autoComplete: 'new-password', rule: true },
    { label: t('login.confirmPassword'), value: confirm, set: setConfirm, autoComplete: 'new-password' },
  ];

  return (
    <Card className="p-5">
      <h2 id={headingId} className="text-base font-semibold text-text-primary">
        {t('settings.password')}
      </h2>
      <form
        aria-labelledby={headingId}
        className="mt-3 flex max-w-sm flex-col gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy && current !== '' && next !== '') void submit();
        }}
      >
        {fields.map((field) => (
          <input
            key={field.label}
            type="password"
            className="input-field"
            aria-label={field.label}
            placeholder={field.label}
            autoComplete={field.autoComplete}
            minLength={field.rule ? MIN_PASSWORD_LENGTH : undefined}
            aria-describedby={field.rule ? ruleId : undefined}
            value={field.value}
            disabled={!isOnline}
            onChange={(event) => field.set(event.target.value)}
          />
        ))}
        <p id={ruleId} className="text-xs text-text-secondary">
          {t('settings.passwordRule')}
        </p>
        <button
          type="submit"
          className="btn-primary self-start"
          disabled={!isOnline || busy || current === '' || next === ''}
        >
          {busy ? t('common.loading') : t('settings.changePassword')}
        </button>
      </form>
    </Card>
  );
}
