import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { LabelledSelect } from './LabelledSelect';

type TimeZoneChoiceProps = {
  value: string;
  disabled: boolean;
  onChange: (zone: string) => void;
};

// The platform's list leaves out UTC itself, the zone most exports are written in.
function knownZones(current: string): string[] {
  const zones = ['UTC', ...Intl.supportedValuesOf('timeZone').filter((zone) => zone !== 'UTC')];
  return zones.includes(current) ? zones : [current, ...zones];
}

/** "Times in this file are in": the zone of a file whose times carry none. */
export function TimeZoneChoice({ value, disabled, onChange }: TimeZoneChoiceProps) {
  const { t } = useTranslation();
  const options = useMemo(() => knownZones(value).map((zone) => ({ value: zone, text: zone })), [value]);
  return (
    <LabelledSelect
      label={t('exchangeImport.timeZone')}
      value={value}
      options={options}
      disabled={disabled}
      onChange={onChange}
    />
  );
}
