import type { RuntimeConfig } from '../api/runtimeConfig';

/** Which journal service the page talks to: the host's own on this computer, or one at an address. */
export type JournalServiceLocation =
  { readonly kind: 'thisComputer' } | { readonly kind: 'address'; readonly address: string };

/**
 * The host's own service only when it says so and the page uses the address it handed over;
 * any other address is shown as it is.
 */
export function journalServiceLocation(runtime: RuntimeConfig, apiBaseUrl: string): JournalServiceLocation {
  if (runtime.localService === true && runtime.apiBaseUrl !== undefined && apiBaseUrl === runtime.apiBaseUrl) {
    return { kind: 'thisComputer' };
  }
  return { kind: 'address', address: apiBaseUrl };
}
