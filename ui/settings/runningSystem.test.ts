import { afterEach, describe, expect, it } from 'vitest';
import { isDesktopHost, platformKeyFor, runningPlatformKey, type SystemSource } from './runningSystem';

const chromeLinux = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36';
const webkitLinuxArm =
  'Mozilla/5.0 (X11; Linux aarch64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15';
const safariMac =
  'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15';
const edgeWindows =
  'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36 Edg/140.0';
const chromeAndroid =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Mobile Safari/537.36';
const safariIphone =
  'Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148';

describe('platformKeyFor', () => {
  it.each<[string, SystemSource | undefined, string | undefined]>([
    ['Chromium on 64-bit Linux', { platform: 'Linux x86_64', userAgent: chromeLinux }, 'linux-amd64'],
    ['WebKitGTK on ARM Linux', { platform: 'Linux aarch64', userAgent: webkitLinuxArm }, 'linux-arm64'],
    ['32-bit ARM Linux', { platform: 'Linux armv7l', userAgent: '' }, 'linux-arm'],
    ['32-bit Linux', { platform: 'Linux i686', userAgent: '' }, 'linux-386'],
    ['a Mac, which always reports Intel', { platform: 'MacIntel', userAgent: safariMac }, 'darwin-arm64'],
    ['Windows reporting Win32', { platform: 'Win32', userAgent: edgeWindows }, 'windows-amd64'],
    ['Windows on ARM', { platform: 'Win32', userAgent: 'Mozilla/5.0 (Windows NT 10.0; ARM64)' }, 'windows-arm64'],
    ['client hints only', { userAgentData: { platform: 'macOS' } }, 'darwin-arm64'],
    ['Android, which also says Linux', { platform: 'Linux armv81', userAgent: chromeAndroid }, undefined],
    ['an iPhone, which also says Mac OS X', { platform: 'iPhone', userAgent: safariIphone }, undefined],
    ['Linux without an architecture', { platform: 'Linux', userAgent: 'Mozilla/5.0 (X11; Linux)' }, undefined],
    ['nothing at all', {}, undefined],
    ['no navigator', undefined, undefined],
  ])('%s gives %s', (_case, source, expected) => {
    expect(platformKeyFor(source)).toBe(expected);
  });
});

describe('runningPlatformKey', () => {
  afterEach(() => {
    delete window.__KELDRAN_RUNTIME__;
  });

  it("prefers the host's key over the web view's report", () => {
    window.__KELDRAN_RUNTIME__ = { platformKey: 'linux-riscv64' };
    expect(runningPlatformKey()).toBe('linux-riscv64');
  });

  it('falls back to what the web view reports', () => {
    expect(runningPlatformKey()).toBe(platformKeyFor(navigator));
  });
});

describe('isDesktopHost', () => {
  it.each([
    ['the desktop window', { protocol: 'keldran:', hostname: 'localhost' }, true],
    ['another host on the desktop scheme', { protocol: 'keldran:', hostname: 'example.com' }, false],
    ['a development server in a browser', { protocol: 'http:', hostname: 'localhost' }, false],
    ['a web address', { protocol: 'https:', hostname: 'keldran.app' }, false],
  ])('%s: %s', (_case, location, expected) => {
    expect(isDesktopHost(location)).toBe(expected);
  });
});
