import { useId, type InputHTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';
import { Card } from '../shared/Card';
import { classNames } from '../shared/classNames';
import { ErrorAlert } from '../shared/ErrorAlert';

type SettingSaveCardProps = {
  title: string;
  hint?: string;
  value: string;
  onChange: (value: string) => void;
  onSave: () => void;
  busy: boolean;
  disabled: boolean;
  /** Why the typed text was not sent; shown under the field until it is edited. */
  refusal?: string;
  /** The field's kind and limits (type, min, step, placeholder). */
  field: Pick<InputHTMLAttributes<HTMLInputElement>, 'type' | 'placeholder' | 'inputMode'>;
  /** A sign written after the field, such as %. */
  unit?: string;
  /** Values the field offers while typing; any other text may still be typed. */
  suggestions?: readonly string[];
};

/** One account setting: heading, hint, its field and a save button of its own. */
export function SettingSaveCard({
  title,
  hint,
  value,
  onChange,
  onSave,
  busy,
  disabled,
  refusal,
  field,
  unit,
  suggestions,
}: SettingSaveCardProps) {
  const { t } = useTranslation();
  const headingId = useId();
  const hintId = useId();
  const listId = useId();
  const refusalId = useId();
  const described = [hint ? hintId : '', refusal ? refusalId : ''].filter((id) => id !== '').join(' ');
  return (
    <Card className="p-5">
      <h2 id={headingId} className="text-base font-semibold text-text-primary">
        {title}
      </h2>
      {hint && (
        <p id={hintId} className="mt-1 text-sm text-text-secondary">
          {hint}
        </p>
      )}
      <form
        className="mt-3 flex flex-wrap items-center gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy && !disabled) onSave();
        }}
      >
        <input
          {...field}
          className={classNames('input-field w-auto min-w-[200px]', field.inputMode === 'decimal' && 'font-data')}
          list={suggestions ? listId : undefined}
          aria-labelledby={headingId}
          aria-describedby={described || undefined}
          aria-invalid={refusal ? true : undefined}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
        {suggestions && (
          <datalist id={listId}>
            {suggestions.map((suggestion) => (
              <option key={suggestion} value={suggestion} />
            ))}
          </datalist>
        )}
        {unit && <span className="text-sm text-text-secondary">{unit}</span>}
        <button type="submit" className="btn-primary" disabled={disabled || busy}>
          {busy ? t('common.loading') : t('settings.save')}
        </button>
      </form>
      {refusal && (
        <ErrorAlert id={refusalId} className="mt-2">
          {refusal}
        </ErrorAlert>
      )}
    </Card>
  );
}
