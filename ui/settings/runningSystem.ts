import { readRuntimeConfig } from '../api/runtimeConfig';

/** What the web view tells about the system it runs on. */
export interface SystemSource {
  platform?: string;
  userAgent?: string;
  userAgentData?: { platform?: string };
}

type OperatingSystem = 'darwin' | 'windows' | 'linux';

function operatingSystemOf(text: string): OperatingSystem | undefined {
  // Phones and tablets first: their texts also mention Linux or Mac OS X.
  if (/android|iphone|ipad|ipod|cros/.test(text)) return undefined;
  if (/mac/.test(text)) return 'darwin';
  if (/win/.test(text)) return 'windows';
  if (/linux/.test(text)) return 'linux';
  return undefined;
}

function architectureOf(text: string): string | undefined {
  if (/aarch64|arm64/.test(text)) return 'arm64';
  if (/x86_64|amd64|x64|win64|wow64/.test(text)) return 'amd64';
  if (/armv\d|\barm\b/.test(text)) return 'arm';
  if (/i[3-6]86|\bx86\b/.test(text)) return '386';
  return undefined;
}

/**
 * The release key (system-architecture, as the update manifest names its entries)
 * of the system the page runs on, or none when the web view does not tell.
 */
export function platformKeyFor(source: SystemSource | undefined): string | undefined {
  if (source === undefined) return undefined;
  const text = [source.userAgentData?.platform, source.platform, source.userAgent]
    .filter(Boolean)
    .join(' ')
    .toLowerCase();
  const system = operatingSystemOf(text);
  if (system === undefined) return undefined;
  // Browsers on Apple silicon still report an Intel Mac, and macOS builds exist for arm64 only.
  if (system === 'darwin') return 'darwin-arm64';
  // 32-bit browsers on 64-bit Windows report Win32 yet run the 64-bit build.
  if (system === 'windows') return architectureOf(text) === 'arm64' ? 'windows-arm64' : 'windows-amd64';
  const architecture = architectureOf(text);
  return architecture === undefined ? undefined : `${system}-${architecture}`;
}

/** The host's own key when it handed one, so the page offers the build the host would install. */
export function runningPlatformKey(): string | undefined {
  return readRuntimeConfig().platformKey ?? platformKeyFor(globalThis.navigator as SystemSource | undefined);
}

/** The desktop window serves the page from its own scheme on localhost; a browser never does. */
export const DESKTOP_ORIGIN = { protocol: 'keldran:', hostname: 'localhost' } as const;

export function isDesktopHost(
  location: Pick<Location, 'protocol' | 'hostname'> | undefined = globalThis.window?.location,
): boolean {
  if (location === undefined) return false;
  return location.protocol === DESKTOP_ORIGIN.protocol && location.hostname === DESKTOP_ORIGIN.hostname;
}
