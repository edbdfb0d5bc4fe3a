import type { ReactNode } from 'react';

/** A labelled control of the wizard: the label text above the field it names. */
export function WizardField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs font-medium text-text-secondary">{label}</span>
      {children}
    </label>
  );
}
