import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import type { ImportField } from '../csv/importMapping';

type ColumnChoiceProps = {
  field: ImportField;
  required: boolean;
  headers: readonly string[];
  value: string | undefined;
  disabled: boolean;
  onChange: (field: ImportField, header: string | undefined) => void;
};

const SKIP = '';

/** One import field with the file header it reads from, or "— skip —". */
export function ColumnChoice({ field, required, headers, value, disabled, onChange }: ColumnChoiceProps) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-xs font-medium text-text-secondary">
        {t(`import.fields.${field}`)}
        {required && ' *'}
      </label>
      <select
        id={id}
        className="input-field"
        value={value ?? SKIP}
        disabled={disabled}
        onChange={(event) => onChange(field, event.target.value === SKIP ? undefined : event.target.value)}
      >
        <option value={SKIP}>{t('import.skipColumn')}</option>
        {headers.map((header, index) => (
          // Headers may repeat; the position keeps their options apart.
          <option key={index} value={header}>
            {header}
          </option>
        ))}
      </select>
    </div>
  );
}
