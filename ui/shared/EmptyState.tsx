import type { ReactNode } from 'react';
import { classNames } from './classNames';

type EmptyStateProps = {
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
};

export function EmptyState({ title, description, action, className }: EmptyStateProps) {
  return (
    <div className={classNames('flex flex-col items-center gap-2 px-6 py-10 text-center', className)}>
      <p className="text-sm font-medium text-text-primary">{title}</p>
      {description && <p className="max-w-[20rem] text-sm text-text-secondary">{description}</p>}
      {action}
    </div>
  );
}
