import { describe, expect, it } from 'vitest';
import { directionOf } from './tradeSide';

describe('trade sides', () => {
  it.each([
    ['long', 'long'],
    ['BUY', 'long'],
    ['short', 'short'],
    ['sell', 'short'],
  ])('reads the side %s as %s', (side, direction) => {
    expect(directionOf(side)).toBe(direction);
  });
});
