import { apiBaseUrlProblem } from './baseUrl';

/**
 * Settings the desktop host hands to the page before any script runs (a user
 * script that sets `window.__KELDRAN_RUNTIME__`), so one build can talk to a
 * service elsewhere. Browser tests set the same global with an init script.
 */
export interface RuntimeConfig {
  /** The journal service's API root, e.g. http://127.0.0.1:9000/api/v1. */
  readonly apiBaseUrl?: string;
  /** True when that service is the one the host runs on this computer. */
  readonly localService?: boolean;
  /** The update manifest the host's menu reads (KELDRAN_UPDATE_MANIFEST). */
  readonly updateManifestUrl?: string;
  /** The running build's platform key in the manifest, e.g. linux-amd64. */
  readonly platformKey?: string;
}

declare global {
  interface Window {
    __KELDRAN_RUNTIME__?: unknown;
  }
}

function textField(
  source: Record<string, unknown>,
  key: 'apiBaseUrl' | 'updateManifestUrl' | 'platformKey',
): string | undefined {
  const value = source[key];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : undefined;
}

/** Reads the host's settings; anything missing, blank or of the wrong type is left out. */
export function readRuntimeConfig(source: unknown = globalThis.window?.__KELDRAN_RUNTIME__): RuntimeConfig {
  if (typeof source !== 'object' || source === null) return {};
  const record = source as Record<string, unknown>;
  return {
    apiBaseUrl: textField(record, 'apiBaseUrl'),
    localService: record.localService === true ? true : undefined,
    updateManifestUrl: textField(record, 'updateManifestUrl'),
    platformKey: textField(record, 'platformKey'),
  };
}

/** The host's API root when it is usable, otherwise the one fixed at build time. */
export function chooseApiBaseUrl(runtime: string | undefined, built: string): string {
  if (runtime === undefined || apiBaseUrlProblem(runtime) !== undefined) return built;
  return runtime.endsWith('/') ? runtime.slice(0, -1) : runtime;
}
