import { useEffect, useState } from 'react';
import { useTimeZone } from '../frame/TimeZoneContext';
import { useFieldErrorProps } from '../shared/fieldError';
import { fromZonedInputValue, toZonedInputValue } from '../shared/zonedTime';

/**
 * The date-time input of a leg's UTC time, in the account's zone. It keeps its own text: while a part of the date
 * is being typed the input reports an empty value, and writing the stored time back then would
 * undo the keystroke. Only complete values are stored.
 */
export function LegTimeInput({
  label,
  value,
  onChange,
  field = '',
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  /** The name by which a form's message can refuse it. */
  field?: string;
}) {
  const { zone } = useTimeZone();
  const fieldError = useFieldErrorProps(field);
  const [text, setText] = useState(() => toZonedInputValue(value, zone));
  useEffect(() => {
    setText(toZonedInputValue(value, zone));
  }, [value, zone]);
  return (
    <input
      type="datetime-local"
      className="input-field font-data"
      aria-label={label}
      {...fieldError}
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        if (event.target.value !== '') onChange(fromZonedInputValue(event.target.value, zone));
      }}
    />
  );
}
