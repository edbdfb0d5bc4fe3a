import { classNames } from '../shared/classNames';

type LabelChipProps = {
  label: string;
  /** Any colour the style sheets accept; draws the dot. */
  color?: string;
  /** Written directly before the label, such as "#" for tags. */
  prefix?: string;
  className?: string;
};

/** The small chip of an emotion or tag on trade lists and the trade detail. */
export function LabelChip({ label, color, prefix, className }: LabelChipProps) {
  return (
    <span
      className={classNames(
        'inline-flex items-center gap-1.5 rounded-[var(--radius-chip)] border border-glass-border bg-surface px-2 py-0.5 text-xs',
        className,
      )}
    >
      {color && <span aria-hidden="true" className="size-2 shrink-0 rounded-full" style={{ backgroundColor: color }} />}
      <span className="text-text-secondary">
        {prefix}
        {label}
      </span>
    </span>
  );
}
