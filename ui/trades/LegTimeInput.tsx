import { useEffect, useState } from 'react';
import { fromLocalInputValue, toLocalInputValue } from './localTime';

/**
 * The local date-time input of a leg's UTC time. It keeps its own text: while a part of the date
 * is being typed the input reports an empty value, and writing the stored time back then would
 * undo the keystroke. Only complete values are stored.
 */
export function LegTimeInput({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
}) {
  const [text, setText] = useState(() => toLocalInputValue(value));
  useEffect(() => {
    setText(toLocalInputValue(value));
  }, [value]);
  return (
    <input
      type="datetime-local"
      className="input-field font-data"
      aria-label={label}
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        if (event.target.value !== '') onChange(fromLocalInputValue(event.target.value));
      }}
    />
  );
}
