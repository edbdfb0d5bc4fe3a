import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getSettings, updateSettings, type SettingsChange, type UserSettings } from '../api/settings';
import { useAuth } from '../auth/AuthContext';
import { useConnection } from '../frame/ConnectionContext';
import { showToast } from '../frame/toast';
import { PageHeader } from '../shared/PageHeader';
import { BackupCard } from './BackupCard';
import { CatalogSection } from './CatalogSection';
import { LanguageCard } from './LanguageCard';
import { PasswordCard } from './PasswordCard';
import { ProfileCard } from './ProfileCard';
import { SettingSaveCard } from './SettingSaveCard';
import { JournalServiceCard } from './JournalServiceCard';
import { EMPTY_FIELDS, fieldsFromSettings, profileOf, type SettingsFields } from './settingsFields';
import { UpdatesCard } from './UpdatesCard';

type SavedField = keyof SettingsFields;

const NOT_BUSY: Record<SavedField, boolean> = { timezone: false, startingCapital: false, monthlyGoal: false };

type SaveTexts = { saved: string; failed: string };

const SAVE_TEXTS: Record<SavedField, SaveTexts> = {
  timezone: { saved: 'settings.timezoneSaved', failed: 'settings.timezoneFailed' },
  startingCapital: { saved: 'settings.startingCapitalSaved', failed: 'settings.startingCapitalFailed' },
  monthlyGoal: { saved: 'settings.monthlyGoalSaved', failed: 'settings.monthlyGoalFailed' },
};

// The time zone goes as typed; the numbers go trimmed and come back as the service stored them.
function changeOf(field: SavedField, fields: SettingsFields): SettingsChange {
  if (field === 'timezone') return { timezone: fields.timezone };
  if (field === 'startingCapital') return { starting_capital: fields.startingCapital.trim() };
  return { monthly_goal_percent: fields.monthlyGoal.trim() };
}

function zoneNames(): readonly string[] | undefined {
  try {
    return Intl.supportedValuesOf('timeZone');
  } catch {
    return undefined;
  }
}

/** The account's profile, goals, password and catalogs, the language and the update check. */
export function SettingsPage() {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { isOnline } = useConnection();
  const [record, setRecord] = useState<UserSettings>();
  const [fields, setFields] = useState<SettingsFields>(EMPTY_FIELDS);
  const [busy, setBusy] = useState(NOT_BUSY);
  const [zones] = useState(zoneNames);

  useEffect(() => {
    let shown = true;
    getSettings().then(
      (loaded) => {
        if (!shown) return;
        setRecord(loaded);
        setFields(fieldsFromSettings(loaded));
      },
      () => {},
    );
    return () => {
      shown = false;
    };
  }, []);

  const edit = (field: SavedField) => (value: string) => setFields((current) => ({ ...current, [field]: value }));

  const save = async (field: SavedField) => {
    if (!isOnline) return;
    setBusy((flags) => ({ ...flags, [field]: true }));
    try {
      const saved = await updateSettings(changeOf(field, fields));
      setRecord(saved);
      // A typed zone stays as typed; the numbers show what the service stored.
      if (field !== 'timezone') setFields((current) => ({ ...current, [field]: fieldsFromSettings(saved)[field] }));
      showToast(t(SAVE_TEXTS[field].saved), 'success');
    } catch {
      showToast(t(SAVE_TEXTS[field].failed), 'error');
    } finally {
      setBusy((flags) => ({ ...flags, [field]: false }));
    }
  };

  const cardProps = (field: SavedField) => ({
    value: fields[field],
    onChange: edit(field),
    onSave: () => void save(field),
    busy: busy[field],
    disabled: !isOnline,
  });

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title={t('pages.settings')} description={t('settings.description')} />
      <ProfileCard profile={profileOf(record, user)} />
      <JournalServiceCard />
      <SettingSaveCard
        title={t('settings.monthlyGoal')}
        hint={t('settings.monthlyGoalHint')}
        field={{ type: 'number', min: 0, step: 'any', placeholder: '5', inputMode: 'decimal' }}
        unit="%"
        {...cardProps('monthlyGoal')}
      />
      <SettingSaveCard
        title={t('settings.startingCapital')}
        hint={t('settings.startingCapitalHint')}
        field={{ type: 'number', min: 0, step: 'any', placeholder: '1000', inputMode: 'decimal' }}
        {...cardProps('startingCapital')}
      />
      <SettingSaveCard
        title={t('settings.timezone')}
        field={{ type: 'text', placeholder: 'Europe/Istanbul' }}
        suggestions={zones}
        {...cardProps('timezone')}
      />
      <PasswordCard isOnline={isOnline} />
      <CatalogSection isOnline={isOnline} />
      <BackupCard />
      <LanguageCard />
      <UpdatesCard />
    </div>
  );
}
