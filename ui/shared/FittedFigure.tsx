import type { CSSProperties } from 'react';
import { classNames } from './classNames';

/**
 * A large figure on one line inside a `figure-box`: it keeps its normal size while it
 * fits, and only a figure too long for the box shrinks, by its own length.
 */
export function FittedFigure({ text, className }: { text: string; className?: string }) {
  const style = { '--figure-chars': Math.max(text.length, 1) } as CSSProperties;
  return (
    <p className={classNames('font-data figure-fit font-medium', className)} style={style}>
      {text}
    </p>
  );
}
