export const LANGUAGES = ['en', 'tr'] as const;

export type Language = (typeof LANGUAGES)[number];

export const FALLBACK_LANGUAGE: Language = 'en';

/** Where this computer remembers the language the trader chose. */
export const CHOSEN_LANGUAGE_KEY = 'keldran_language';

export function isLanguage(value: string): value is Language {
  return (LANGUAGES as readonly string[]).includes(value);
}

// A language the trader chose wins; until then only the system's first preference counts: a
// system that prefers German and then Turkish starts in English. Language tags are
// case-insensitive, so "TR" and "tr-TR" both choose Turkish.
export function chooseStartLanguage(preferredTags: readonly string[], chosen?: string | null): Language {
  if (chosen != null && isLanguage(chosen)) return chosen;
  const first = preferredTags[0];
  return first !== undefined && first.toLowerCase().startsWith('tr') ? 'tr' : FALLBACK_LANGUAGE;
}

/** The language chosen earlier on this computer, or null; storage that cannot be read counts as none. */
export function chosenLanguage(): string | null {
  try {
    return globalThis.localStorage?.getItem(CHOSEN_LANGUAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

/** Remembers the trader's choice for the next start; a storage that refuses keeps it for this run only. */
export function rememberLanguage(language: Language): void {
  try {
    globalThis.localStorage?.setItem(CHOSEN_LANGUAGE_KEY, language);
  } catch {
    // The choice still holds for this run.
  }
}

/** Screen readers pick their voice, and CSS its upper-casing (i → İ), from the document's language. */
export function markDocumentLanguage(language: string): void {
  if (typeof document !== 'undefined') document.documentElement.lang = language;
}

/** Where the web view reports the system's preferred languages. */
export type LanguageSource = Pick<Navigator, 'languages' | 'language'>;

// The web view's own order of preferred languages; older engines report only `language`.
export function systemLanguageTags(nav: LanguageSource | undefined): readonly string[] {
  if (nav === undefined) return [];
  if (nav.languages !== undefined && nav.languages.length > 0) return nav.languages;
  return nav.language ? [nav.language] : [];
}
