import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { getSettings } from '../api/settings';
import { formatDate, formatDateTime } from '../shared/date';
import { useLatestLoad } from '../shared/useLatestLoad';
import { machineTimeZone } from '../shared/zonedTime';

type TimeZoneState = {
  /** The account's time zone, in which every date and time is shown and entered. */
  zone: string;
  /** Called when the trader saves another zone in Settings. */
  setZone: (zone: string) => void;
};

// Outside the signed-in frame (and until the account's zone is known) the machine's zone serves.
const TimeZoneContext = createContext<TimeZoneState>({ zone: machineTimeZone(), setZone: () => undefined });

/** Holds the account's time zone for the signed-in frame, read from its settings. */
export function TimeZoneProvider({ children, online }: { children: ReactNode; online: boolean }) {
  // Asked again when the connection returns; a failed read keeps the zone already known.
  const loaded = useLatestLoad<string | null>(async () => (await getSettings()).timezone, [], null, [online]);
  const [chosen, setChosen] = useState<string | null>(null);
  const zone = chosen ?? loaded.value ?? machineTimeZone();
  const value = useMemo(() => ({ zone, setZone: setChosen }), [zone]);
  return <TimeZoneContext.Provider value={value}>{children}</TimeZoneContext.Provider>;
}

export function useTimeZone(): TimeZoneState {
  return useContext(TimeZoneContext);
}

/** The calendar date of an ISO 8601 text as the screens show it: the account's zone, the trader's language. */
export function useShownDate(): (text: string | null | undefined) => string {
  const { zone } = useTimeZone();
  const { i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(() => (text) => formatDate(text, language, zone), [language, zone]);
}

/** A date and time of an ISO 8601 text as the screens show it: the account's zone, the trader's language. */
export function useShownDateTime(): (text: string | null | undefined) => string {
  const { zone } = useTimeZone();
  const { i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(() => (text) => formatDateTime(text, language, zone), [language, zone]);
}
