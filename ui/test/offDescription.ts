/**
 * A value the service's API description does not allow, typed as the place it goes: for
 * tests that show the interface copes with a reply outside the description.
 */
export function offDescription<T>(value: unknown): T {
  return value as T;
}
