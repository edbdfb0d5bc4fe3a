/** What the guard shows while the stored session is being checked; the same in every language. */
export function LoadingScreen() {
  return <div className="flex h-full items-center justify-center text-text-secondary">Loading...</div>;
}
