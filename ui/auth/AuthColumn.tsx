import type { ReactNode } from 'react';

/** The narrow centred column of the signed-out screens. */
export function AuthColumn({ children }: { children: ReactNode }) {
  return (
    <main className="flex min-h-full items-center justify-center bg-bg-base p-6">
      <div className="w-full max-w-[360px]">{children}</div>
    </main>
  );
}
