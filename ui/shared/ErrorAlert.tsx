import type { ReactNode } from 'react';
import { classNames } from './classNames';

type ErrorAlertProps = {
  /** Lets a refused field name this message as its reason (`aria-describedby`). */
  id?: string;
  /** Spacing from the surrounding layout. */
  className?: string;
  children: ReactNode;
};

/** A failure the trader can act on, read out by screen readers as soon as it shows. */
export function ErrorAlert({ id, className, children }: ErrorAlertProps) {
  return (
    <p id={id} role="alert" className={classNames(className, 'text-sm text-loss')}>
      {children}
    </p>
  );
}
