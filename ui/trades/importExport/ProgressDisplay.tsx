import { useTranslation } from 'react-i18next';

type ProgressDisplayProps = {
  /** What is in progress, e.g. "Importing trades". */
  label: string;
  done: number;
  /** Unknown while the size of the work is not known yet. */
  total?: number;
};

/** A progress bar with "done / total" under it. */
export function ProgressDisplay({ label, done, total }: ProgressDisplayProps) {
  const { t } = useTranslation();
  const known = total !== undefined && total > 0;
  // The count may outrun an estimate (trades added meanwhile); the bar never overflows.
  const percent = known ? Math.min(100, (done / total) * 100) : 0;
  return (
    <div className="flex flex-col gap-1.5">
      <div
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={known ? total : undefined}
        aria-valuenow={known ? Math.min(done, total) : undefined}
        className="h-1.5 w-full overflow-hidden rounded-full bg-surface-active"
      >
        {known ? (
          // Scaled rather than resized, and without a transition: a step redraws only the bar, and no
          // frames run between steps while rows are being sent.
          <div
            className="h-full w-full origin-left rounded-full bg-accent"
            style={{ transform: `scaleX(${percent / 100})` }}
          />
        ) : (
          <div className="skeleton h-full w-full" />
        )}
      </div>
      <div className="flex justify-between text-xs text-text-secondary">
        <span>{label}</span>
        <span className="font-data">{t('import.progressCount', { current: done, total: known ? total : '…' })}</span>
      </div>
    </div>
  );
}
