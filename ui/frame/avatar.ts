import { BRAND_NAME } from '../shared/logoMark';

/**
 * The letter in the user's avatar: the display name's first character in upper case,
 * the product's initial when the user has no display name, nothing for an empty one.
 */
export function avatarInitial(displayName: string | null | undefined): string {
  const name = displayName ?? BRAND_NAME;
  return Array.from(name)[0]?.toUpperCase() ?? '';
}
