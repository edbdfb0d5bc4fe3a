import { describe, expect, it } from 'vitest';
import { chooseStartLanguage, systemLanguageTags, type Language, type LanguageSource } from './language';

describe('chooseStartLanguage', () => {
  it.each<[readonly string[], Language]>([
    [['tr-TR'], 'tr'],
    [['tr'], 'tr'],
    [['TR-tr'], 'tr'],
    [['tr-TR', 'en-US'], 'tr'],
    [['en-US'], 'en'],
    [['en-GB'], 'en'],
    [['de-DE'], 'en'],
    [['de'], 'en'],
    [['az'], 'en'],
    [['de-DE', 'tr-TR'], 'en'],
    [[''], 'en'],
    [[], 'en'],
  ])('starts with %j as the system preference in %s', (tags, expected) => {
    expect(chooseStartLanguage(tags)).toBe(expected);
  });
});

describe('systemLanguageTags', () => {
  it.each<[string, LanguageSource | undefined, readonly string[]]>([
    ['the ordered list when there is one', { languages: ['de-DE', 'tr-TR'], language: 'de-DE' }, ['de-DE', 'tr-TR']],
    ['the single language when the list is empty', { languages: [], language: 'tr-TR' }, ['tr-TR']],
    ['nothing when the web view reports no language', { languages: [], language: '' }, []],
    ['nothing without a navigator', undefined, []],
  ])('reads %s', (_case, nav, expected) => {
    expect(systemLanguageTags(nav)).toEqual(expected);
  });
});
