import { describe, expect, it } from 'vitest';
import { avatarInitial } from './avatar';

describe('avatarInitial', () => {
  it.each<[string, string | null | undefined, string]>([
    ['the first letter of the display name, in capitals', 'ayşe trader', 'A'],
    ['a Turkish dotless initial keeps its own capital', 'ılgaz', 'I'],
    ['a character outside the basic plane stays whole', '𝒜lex', '𝒜'],
    ['the product initial when the user has no display name', undefined, 'K'],
    ['the product initial for a null display name', null, 'K'],
    ['nothing for an empty display name', '', ''],
  ])('%s', (_case, displayName, initial) => {
    expect(avatarInitial(displayName)).toBe(initial);
  });
});
