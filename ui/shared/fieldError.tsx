import { createContext, useContext, type ComponentProps } from 'react';

/** The field a form's message refuses, and the id of that message. */
export type FieldErrorTarget = { field: string; messageId: string };

/** Set by a form around its fields while one of them is refused. */
export const FieldErrorContext = createContext<FieldErrorTarget | undefined>(undefined);

/** The name of a leg's field in a form ("leg:0:price"), as the fields and the refusals name it. */
export function legField(leg: number, key: string): string {
  return `leg:${leg}:${key}`;
}

/** The name of the n-th chart link field. */
export function chartLinkField(index: number): string {
  return `chart_link:${index}`;
}

type FieldErrorProps = { 'aria-invalid'?: true; 'aria-describedby'?: string };

/**
 * The attributes that tie the form's message to the field named `field` when it is the refused
 * one, so a screen reader reads the field as invalid and the reason with it.
 */
export function useFieldErrorProps(field: string): FieldErrorProps {
  const target = useContext(FieldErrorContext);
  return target?.field === field ? { 'aria-invalid': true, 'aria-describedby': target.messageId } : {};
}

/** An input that a form's message can refuse by its `field` name. */
export function TiedInput({ field, ...rest }: ComponentProps<'input'> & { field: string }) {
  return <input {...rest} {...useFieldErrorProps(field)} />;
}
