import { useId, type InputHTMLAttributes, type Ref } from 'react';

type FormFieldProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'className'> & {
  label: string;
  inputRef?: Ref<HTMLInputElement>;
};

/** A label over an input, tied together so that the label names the control. */
export function FormField({ label, inputRef, ...input }: FormFieldProps) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-sm font-medium text-text-primary">
        {label}
      </label>
      <input id={id} ref={inputRef} className="input-field" {...input} />
    </div>
  );
}
