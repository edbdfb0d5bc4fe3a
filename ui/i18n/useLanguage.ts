import { useTranslation } from 'react-i18next';
import { FALLBACK_LANGUAGE, isLanguage, rememberLanguage, type Language } from './language';

export interface LanguageControl {
  language: Language;
  // Every screen that reads texts through react-i18next redraws in the new language.
  changeLanguage: (language: Language) => Promise<void>;
}

export function useLanguage(): LanguageControl {
  const { i18n } = useTranslation();
  const language = isLanguage(i18n.language) ? i18n.language : FALLBACK_LANGUAGE;
  return {
    language,
    changeLanguage: async (next) => {
      rememberLanguage(next);
      await i18n.changeLanguage(next);
    },
  };
}
