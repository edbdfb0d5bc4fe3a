import { useTranslation } from 'react-i18next';
import { Card } from '../shared/Card';
import { APP_VERSION } from './appVersion';
import type { Profile } from './settingsFields';

export function ProfileCard({ profile }: { profile: Profile }) {
  const { t } = useTranslation();
  return (
    <Card className="p-5">
      <h2 className="text-base font-semibold text-text-primary">{t('settings.profile')}</h2>
      <dl className="mt-3 grid gap-x-6 gap-y-3 text-sm sm:grid-cols-2">
        <ProfileValue label={t('settings.displayName')} className="font-medium">
          {profile.displayName}
        </ProfileValue>
        <ProfileValue label={t('settings.email')}>{profile.email}</ProfileValue>
        <ProfileValue label={t('settings.plan')}>{profile.plan}</ProfileValue>
        <ProfileValue label={t('settings.appVersion')} className="font-data">
          {APP_VERSION}
        </ProfileValue>
      </dl>
    </Card>
  );
}

function ProfileValue({ label, className = '', children }: { label: string; className?: string; children: string }) {
  return (
    <div className="min-w-0">
      <dt className="text-xs text-text-secondary">{label}</dt>
      <dd className={`mt-0.5 truncate text-text-primary ${className}`}>{children}</dd>
    </div>
  );
}
