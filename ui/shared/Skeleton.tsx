import { classNames } from './classNames';

/** A loading placeholder bar; its size comes from the caller's classes. */
export function Skeleton({ className }: { className?: string }) {
  return <div aria-hidden="true" className={classNames('skeleton', className)} />;
}

/** The placeholder of a statistic tile: a label bar over a value bar. */
export function StatCardSkeleton() {
  return (
    <div className="p-5">
      <Skeleton className="h-4 w-24" />
      <Skeleton className="mt-3 h-8 w-32" />
    </div>
  );
}
