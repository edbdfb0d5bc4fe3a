import { readRuntimeConfig } from '../api/runtimeConfig';

// The distribution host of released builds; the desktop host is built with the same one.
const DISTRIBUTION_URL = 'https://downloads.keldran.app';

export const DEFAULT_MANIFEST_URL = `${DISTRIBUTION_URL}/update/latest.json`;
export const FALLBACK_DOWNLOAD_URL = `${DISTRIBUTION_URL}/download/keldra-desktop.exe`;

/** The parts of the update manifest the page shows; texts the manifest lacks are empty. */
export interface UpdateManifest {
  version: string;
  release_date: string;
  notes: string;
  platforms: Record<string, { url?: string }>;
}

/** The manifest the host's own update check reads, so the menu and the page always agree. */
export function manifestAddress(): string {
  return readRuntimeConfig().updateManifestUrl ?? DEFAULT_MANIFEST_URL;
}

function textOrEmpty(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function platformsOf(value: unknown): UpdateManifest['platforms'] {
  if (typeof value !== 'object' || value === null) return {};
  return Object.fromEntries(
    Object.entries(value).map(([key, entry]: [string, unknown]) => {
      const url: unknown = typeof entry === 'object' && entry !== null ? (entry as { url?: unknown }).url : undefined;
      return [key, typeof url === 'string' ? { url } : {}];
    }),
  );
}

/**
 * Reads the manifest past the web view's cache, without credentials. Fails with
 * "manifest <status>" on a non-2xx reply, the parser's error on a body that is not
 * JSON, and "manifest missing version" when the version is absent or blank.
 */
export async function fetchUpdateManifest(address: string = manifestAddress()): Promise<UpdateManifest> {
  const response = await fetch(address, { cache: 'no-store' });
  if (!response.ok) throw new Error(`manifest ${response.status}`);
  const body: unknown = JSON.parse(await response.text());
  const record = typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : {};
  const version = record.version;
  if (version === undefined || version === null) throw new Error('manifest missing version');
  if (typeof version !== 'string') throw new TypeError('manifest version is not text');
  if (version.trim() === '') throw new Error('manifest missing version');
  return {
    version,
    release_date: textOrEmpty(record.release_date),
    notes: textOrEmpty(record.notes),
    platforms: platformsOf(record.platforms),
  };
}

const UPDATE_PATH = '/update/';
const DOWNLOAD_PATH = '/download/';

/**
 * Where the trader downloads the offered build: the manifest entry of `platformKey`,
 * moved from /update/ to /download/, or the download page when there is no entry.
 * Only web addresses are offered; any other scheme gives the download page too.
 */
export function downloadUrlFor(manifest: UpdateManifest, platformKey: string | undefined): string {
  const entry =
    platformKey !== undefined && Object.hasOwn(manifest.platforms, platformKey)
      ? manifest.platforms[platformKey]
      : undefined;
  const text = entry?.url?.trim() || FALLBACK_DOWNLOAD_URL;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return text.replace(UPDATE_PATH, DOWNLOAD_PATH);
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return FALLBACK_DOWNLOAD_URL;
  if (url.pathname.startsWith(UPDATE_PATH)) url.pathname = DOWNLOAD_PATH + url.pathname.slice(UPDATE_PATH.length);
  return url.href;
}
