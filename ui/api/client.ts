import { ApiError, extractErrorMessage, extractFieldErrors } from './apiError';
import { API_BASE_URL } from './config';
import { getAccessToken } from './tokens';

async function failureOf(response: Response): Promise<ApiError> {
  let text: string;
  try {
    text = await response.text();
  } catch {
    text = response.statusText;
  }
  return new ApiError(
    response.status,
    extractErrorMessage(text) || `HTTP ${response.status}`,
    extractFieldErrors(text),
  );
}

/**
 * Sends one request to the journal service and returns the parsed JSON reply
 * (undefined for 204). A failure status raises `ApiError`; transport errors and
 * a 2xx body that is not JSON reach the caller unchanged.
 */
export async function apiFetch<T = unknown>(path: string, options: RequestInit = {}): Promise<T> {
  const response = await send(path, options);
  if (response.status === 204) return undefined as T;
  return JSON.parse(await response.text()) as T;
}

async function send(path: string, options: RequestInit): Promise<Response> {
  const headers = new Headers(options.headers);
  if (!headers.has('Content-Type') && options.body != null) {
    headers.set('Content-Type', 'application/json');
  }
  const response = await fetch(`${API_BASE_URL}${path}`, { ...options, headers });
  if (!response.ok) {
    throw await failureOf(response);
  }
  return response;
}

function signed(options: RequestInit): RequestInit {
  const headers = new Headers(options.headers);
  const token = getAccessToken();
  if (token) {
    headers.set('Authorization', `Bearer ${token}`);
  } else {
    // Only the stored token may ever travel; never a caller's or an empty one.
    headers.delete('Authorization');
  }
  return { ...options, headers };
}

/** `apiFetch` carrying the access token stored at the moment of sending, if any. */
export function apiRequest<T = unknown>(path: string, options: RequestInit = {}): Promise<T> {
  return apiFetch<T>(path, signed(options));
}

/** `apiRequest` whose successful reply is handed over unread, for a body read as a file or a stream. */
export function apiRequestReply(path: string, options: RequestInit = {}): Promise<Response> {
  return send(path, signed(options));
}
