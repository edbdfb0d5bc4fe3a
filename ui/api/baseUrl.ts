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

/**
 * Why a configured API root cannot work, or undefined when it can. Paths are
 * appended to the root as text, so it must be an absolute http(s) address
 * with neither query nor fragment.
 */
export function apiBaseUrlProblem(configured: string | undefined): string | undefined {
  const value = resolveApiBaseUrl(configured);
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return `"${value}" is not an absolute address`;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return `"${value}" is not an http or https address`;
  if (url.search !== '' || url.hash !== '' || /[?#]/.test(value)) return `"${value}" carries a query or fragment`;
  return undefined;
}
