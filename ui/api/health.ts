import { apiFetch } from './client';

/** Resolves when the journal service answers its health check; rejects on any failure. */
export async function checkHealth(): Promise<void> {
  await apiFetch<unknown>('/health');
}
