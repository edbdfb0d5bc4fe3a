import { ConnectionBanner } from './ConnectionBanner';

/**
 * What the guard shows while the stored session is being checked; the same in every
 * language, with the connection banner while the service cannot be reached.
 */
export function LoadingScreen({ offline = false }: { offline?: boolean }) {
  return (
    <div className="flex h-full flex-col">
      {offline && <ConnectionBanner />}
      <div className="flex flex-1 items-center justify-center text-text-secondary">Loading...</div>
    </div>
  );
}
