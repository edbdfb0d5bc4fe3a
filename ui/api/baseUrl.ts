/** The development service on this machine, used when the build names no service. */
export const DEFAULT_API_BASE_URL = 'http://localhost:8080/api/v1';

/**
 * The API root from the build setting: one trailing "/" is dropped so that
 * paths starting with "/" join cleanly; an unset or blank setting falls back
 * to the development service.
 */
export function resolveApiBaseUrl(configured: string | undefined): string {
  const value = configured?.trim() ?? '';
  if (value === '') return DEFAULT_API_BASE_URL;
  return value.endsWith('/') ? value.slice(0, -1) : value;
}

export const API_BASE_URL = resolveApiBaseUrl(import.meta.env.VITE_API_BASE_URL);
