import { resolveApiBaseUrl } from './baseUrl';
import { chooseApiBaseUrl, readRuntimeConfig } from './runtimeConfig';

/**
 * The journal service's API root: the host's setting (KELDRAN_API_URL) when it
 * handed a usable one to the page, otherwise the build's (VITE_API_BASE_URL).
 */
export const API_BASE_URL = chooseApiBaseUrl(
  readRuntimeConfig().apiBaseUrl,
  resolveApiBaseUrl(import.meta.env.VITE_API_BASE_URL),
);
