export const LANGUAGES = ['en', 'tr'] as const;

export type Language = (typeof LANGUAGES)[number];

export const FALLBACK_LANGUAGE: Language = 'en';

// Only the first preference counts: a system that prefers German and then Turkish starts in English.
// Language tags are case-insensitive, so "TR" and "tr-TR" both choose Turkish.
export function chooseStartLanguage(preferredTags: readonly string[]): Language {
  const first = preferredTags[0];
  return first !== undefined && first.toLowerCase().startsWith('tr') ? 'tr' : FALLBACK_LANGUAGE;
}

export function isLanguage(value: string): value is Language {
  return (LANGUAGES as readonly string[]).includes(value);
}

/** Where the web view reports the system's preferred languages. */
export type LanguageSource = Pick<Navigator, 'languages' | 'language'>;

// The web view's own order of preferred languages; older engines report only `language`.
export function systemLanguageTags(nav: LanguageSource | undefined): readonly string[] {
  if (nav === undefined) return [];
  if (nav.languages !== undefined && nav.languages.length > 0) return nav.languages;
  return nav.language ? [nav.language] : [];
}
