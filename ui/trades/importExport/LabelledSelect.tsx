import { useId, type ReactNode } from 'react';

type LabelledSelectProps = {
  label: string;
  value: string;
  /** Each choice's value and the text it shows. */
  options: readonly { value: string; text: string }[];
  disabled: boolean;
  onChange: (value: string) => void;
  /** A note under the list. */
  children?: ReactNode;
};

/** A drop-down list of the import page under its label, with an optional note below it. */
export function LabelledSelect({ label, value, options, disabled, onChange, children }: LabelledSelectProps) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-xs font-medium text-text-secondary">
        {label}
      </label>
      <select
        id={id}
        className="input-field"
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.text}
          </option>
        ))}
      </select>
      {children}
    </div>
  );
}
