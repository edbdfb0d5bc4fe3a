import type { InitOptions } from 'i18next';
import { FALLBACK_LANGUAGE, type Language } from './language';

/** How every i18next instance of the interface reads its texts; the dictionaries come apart. */
export function i18nOptions(language: Language): InitOptions {
  return {
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    defaultNS: 'translation',
    // Keys built from service data (a trade status, a validation code) may hold a colon;
    // it must not be read as a namespace prefix.
    nsSeparator: false,
    interpolation: {
      // Screens draw texts as plain text, never as markup, so values go in as they come.
      escapeValue: false,
      // A value that itself looks like a marker or a $t(...) reference stays literal text.
      skipOnVariables: true,
    },
    // Whatever is at hand is ready when init returns, so no screen draws before its texts.
    initAsync: false,
    react: { useSuspense: false },
  };
}
