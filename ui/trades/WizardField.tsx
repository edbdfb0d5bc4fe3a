import type { ReactNode } from 'react';
import { TiedInput } from '../shared/fieldError';

/** A labelled control of the wizard: the label text above the field it names. */
export function WizardField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs font-medium text-text-secondary">{label}</span>
      {children}
    </label>
  );
}

type TiedTextFieldProps = {
  label: string;
  /** The name by which the form's message refuses it. */
  field: string;
  value: string;
  onChange: (value: string) => void;
  /** A figure: typed with the decimal keyboard, drawn in the figures' font. */
  decimal?: boolean;
  required?: boolean;
};

/** A labelled text input that the form's message can refuse by its `field` name. */
export function TiedTextField({ label, field, value, onChange, decimal = false, required }: TiedTextFieldProps) {
  return (
    <WizardField label={label}>
      <TiedInput
        field={field}
        className={decimal ? 'input-field font-data' : 'input-field'}
        inputMode={decimal ? 'decimal' : undefined}
        required={required}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </WizardField>
  );
}
