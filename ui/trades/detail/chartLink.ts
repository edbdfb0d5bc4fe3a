import { isWebLink } from '../draft';

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/**
 * Where a saved chart link may lead: an http(s) link as it stands, a link typed
 * without a scheme as https. Any other scheme (javascript:, data:, file:) leads
 * nowhere, so a stored link can never run script in the page.
 */
export function chartLinkTarget(link: string): string | undefined {
  const text = link.trim();
  if (text === '') return undefined;
  if (isWebLink(text)) return text;
  // "localhost:3000/x" reads as a scheme; a host with a port is still a web address.
  if (SCHEME.test(text) && !/^[^/:]+:\d/.test(text)) return undefined;
  return `https://${text.replace(/^\/+/, '')}`;
}
