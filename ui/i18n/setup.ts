import i18next, { type i18n as I18n, type InitOptions } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { en } from './en';
import {
  FALLBACK_LANGUAGE,
  chooseStartLanguage,
  systemLanguageTags,
  type Language,
  type LanguageSource,
} from './language';
import { tr } from './tr';

function options(language: Language): InitOptions {
  return {
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    resources: { en: { translation: en }, tr: { translation: tr } },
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
    // The dictionaries are bundled, so set-up finishes before the first screen draws.
    initAsync: false,
    react: { useSuspense: false },
  };
}

// The returned instance also becomes the one that react-i18next hooks use outside a provider.
export function createI18n(language: Language): I18n {
  const instance = i18next.createInstance();
  void instance.use(initReactI18next).init(options(language));
  return instance;
}

// The choice is held in memory only: every start reads the system language again.
export function startI18n(nav: LanguageSource | undefined = globalThis.navigator): I18n {
  return createI18n(chooseStartLanguage(systemLanguageTags(nav)));
}
