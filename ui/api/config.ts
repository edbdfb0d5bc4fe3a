import { resolveApiBaseUrl } from './baseUrl';

/** The journal service's API root, fixed when the interface is built (VITE_API_BASE_URL). */
export const API_BASE_URL = resolveApiBaseUrl(import.meta.env.VITE_API_BASE_URL);
