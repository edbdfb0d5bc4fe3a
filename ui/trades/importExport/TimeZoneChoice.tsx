import { useId, useMemo } from 'react';
import { useTranslation } from 'react-i18next';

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
  const id = useId();
  const zones = useMemo(() => knownZones(value), [value]);
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-xs font-medium text-text-secondary">
        {t('exchangeImport.timeZone')}
      </label>
      <select
        id={id}
        className="input-field"
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      >
        {zones.map((zone) => (
          <option key={zone} value={zone}>
            {zone}
          </option>
        ))}
      </select>
    </div>
  );
}
