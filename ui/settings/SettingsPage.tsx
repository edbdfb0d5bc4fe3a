import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getSettings, updateSettings, type UserSettings } from '../api/settings';
import { useAuth } from '../auth/AuthContext';
import { useConnection } from '../frame/ConnectionContext';
import { PagePlaceholder } from '../frame/PagePlaceholder';
import { useTimeZone } from '../frame/TimeZoneContext';
import { showToast } from '../frame/toast';
import { PageHeader } from '../shared/PageHeader';
import { BackupCard } from './BackupCard';
import { useLatestLoad } from '../shared/useLatestLoad';
import { CatalogSection } from './CatalogSection';
import { LanguageCard } from './LanguageCard';
import { PasswordCard } from './PasswordCard';
import { ProfileCard } from './ProfileCard';
import { SettingSaveCard } from './SettingSaveCard';
import { JournalServiceCard } from './JournalServiceCard';
import { EMPTY_FIELDS, fieldsFromSettings, profileOf, settingsSaveOf, type SettingsFields } from './settingsFields';
import { UpdatesCard } from './UpdatesCard';
import { useCatalogs } from './useCatalogs';

type SavedField = keyof SettingsFields;

const NOT_BUSY: Record<SavedField, boolean> = { timezone: false, startingCapital: false, monthlyGoal: false };
const NO_REFUSALS: Record<SavedField, string> = { timezone: '', startingCapital: '', monthlyGoal: '' };

type SaveTexts = { saved: string; failed: string };

const SAVE_TEXTS: Record<SavedField, SaveTexts> = {
  timezone: { saved: 'settings.timezoneSaved', failed: 'settings.timezoneFailed' },
  startingCapital: { saved: 'settings.startingCapitalSaved', failed: 'settings.startingCapitalFailed' },
  monthlyGoal: { saved: 'settings.monthlyGoalSaved', failed: 'settings.monthlyGoalFailed' },
};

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
  const { setZone } = useTimeZone();
  const loaded = useLatestLoad<UserSettings | undefined>(getSettings, [], undefined).value;
  const [saved, setSaved] = useState<UserSettings>();
  const [fields, setFields] = useState<SettingsFields>(EMPTY_FIELDS);
  const [busy, setBusy] = useState(NOT_BUSY);
  const [refusals, setRefusals] = useState(NO_REFUSALS);
  const [zones] = useState(zoneNames);
  const catalogs = useCatalogs();
  // A load that lands late fills only the fields the trader has not typed into or saved.
  const touched = useRef(new Set<SavedField>());
  const record = saved ?? loaded;

  // Filled while rendering the loaded record, so its fields never show empty beside it for a moment.
  const [filledFrom, setFilledFrom] = useState<UserSettings>();
  if (loaded !== undefined && loaded !== filledFrom) {
    setFilledFrom(loaded);
    const fresh = fieldsFromSettings(loaded);
    setFields((current) => {
      const next = { ...current };
      for (const field of Object.keys(fresh) as SavedField[]) {
        if (!touched.current.has(field)) next[field] = fresh[field];
      }
      return next;
    });
  }

  const edit = (field: SavedField) => (value: string) => {
    touched.current.add(field);
    setRefusals((shown) => ({ ...shown, [field]: '' }));
    setFields((current) => ({ ...current, [field]: value }));
  };

  const save = async (field: SavedField) => {
    if (!isOnline) return;
    touched.current.add(field);
    const planned = settingsSaveOf(field, fields);
    if ('refused' in planned) {
      setRefusals((shown) => ({ ...shown, [field]: t(planned.refused) }));
      return;
    }
    setRefusals((shown) => ({ ...shown, [field]: '' }));
    setBusy((flags) => ({ ...flags, [field]: true }));
    try {
      const stored = await updateSettings(planned.change);
      setSaved(stored);
      // Every screen shows its dates in the zone just saved.
      if (field === 'timezone') setZone(stored.timezone);
      // A typed zone stays as typed; the numbers show what the service stored.
      if (field !== 'timezone') setFields((current) => ({ ...current, [field]: fieldsFromSettings(stored)[field] }));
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
    refusal: refusals[field],
  });

  // The catalogs are the one part whose size depends on a load: the page appears once they
  // have arrived, so nothing moves under the pointer afterwards.
  if (!catalogs.settled) return <PagePlaceholder />;

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title={t('pages.settings')} description={t('settings.description')} />
      <ProfileCard profile={profileOf(record, user)} />
      <JournalServiceCard />
      <SettingSaveCard
        title={t('settings.monthlyGoal')}
        hint={t('settings.monthlyGoalHint')}
        field={{ type: 'text', placeholder: '5', inputMode: 'decimal' }}
        unit="%"
        {...cardProps('monthlyGoal')}
      />
      <SettingSaveCard
        title={t('settings.startingCapital')}
        hint={t('settings.startingCapitalHint')}
        field={{ type: 'text', placeholder: '1000', inputMode: 'decimal' }}
        {...cardProps('startingCapital')}
      />
      <SettingSaveCard
        title={t('settings.timezone')}
        field={{ type: 'text', placeholder: 'Europe/Istanbul' }}
        suggestions={zones}
        {...cardProps('timezone')}
      />
      <PasswordCard isOnline={isOnline} />
      <CatalogSection load={catalogs} isOnline={isOnline} />
      <BackupCard />
      <LanguageCard />
      <UpdatesCard />
    </div>
  );
}
