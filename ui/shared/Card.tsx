import type { HTMLAttributes } from 'react';
import { classNames } from './classNames';

/** A card panel; any other attributes go to its element. */
export function Card({ className, children, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div className={classNames('glass-panel', className)} {...rest}>
      {children}
    </div>
  );
}
