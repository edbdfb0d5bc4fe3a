import { describe, expect, it } from 'vitest';
import { isNewerVersionText, normalizeVersionText, versionNumbers } from './versionText';

describe('normalizeVersionText', () => {
  it.each([
    [' v0.5.1 ', '0.5.1'],
    ['V1.0', '1.0'],
    ['vv2', 'v2'],
    ['0.6.0-rc.1', '0.6.0-rc.1'],
    ['   ', ''],
  ])('%j reads as %j', (text, expected) => {
    expect(normalizeVersionText(text)).toBe(expected);
  });
});

describe('versionNumbers', () => {
  it.each([
    ['0.5.10', [0, 5, 10]],
    ['v0.6.0-rc.1', [0, 6, 0]],
    ['1.2-beta.3.4', [1, 2]],
    ['0.6+build', [0, 6]],
    ['1. +2.x', [1, 2, 0]],
    ['1.02.abc4', [1, 2, 0]],
    ['', [0]],
  ])('%j gives %j', (text, expected) => {
    expect(versionNumbers(text)).toEqual(expected);
  });
});

describe('isNewerVersionText', () => {
  it.each([
    ['0.5.10', '0.5.9', true],
    ['0.5.9', '0.5.10', false],
    ['v0.5.1', '0.5.1', false],
    ['0.5.2', '0.5.1', true],
    ['0.5.0', '0.5.1', false],
    ['1.0', '1.0.0', false],
    ['1.0.0.1', '1.0', true],
    ['0.6.0-rc.1', '0.5.1', true],
    ['0.6.0-beta', '0.6.0', false],
    ['0.6', '0.5.1', true],
    ['1', '0.99.99', true],
    ['garbage', '0.5.1', false],
    ['0.5.1', '', true],
  ])('%j against %j is %s', (offered, running, expected) => {
    expect(isNewerVersionText(offered, running)).toBe(expected);
  });
});
