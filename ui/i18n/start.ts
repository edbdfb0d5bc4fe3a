import i18next, { type BackendModule, type i18n as I18n, type ResourceKey } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { en } from './en';
import {
  chooseStartLanguage,
  chosenLanguage,
  markDocumentLanguage,
  systemLanguageTags,
  type LanguageSource,
} from './language';
import { i18nOptions } from './options';

// English is the fallback of every text, so it comes with the start script; Turkish is
// fetched when a start or a switch first needs it.
function loadDictionary(language: string): Promise<ResourceKey> {
  if (language === 'tr') return import('./tr').then((module) => module.tr);
  return Promise.resolve(language === 'en' ? en : {});
}

const dictionaries: BackendModule = {
  type: 'backend',
  callbackApi: true,
  init: () => undefined,
  read(language, _namespace, callback) {
    loadDictionary(language).then(
      (dictionary) => callback(null, dictionary),
      (failure: unknown) => callback(failure instanceof Error ? failure : String(failure), null),
    );
  },
};

/**
 * The running interface's texts in the language chosen earlier on this computer, else the
 * system's, resolved once its dictionary is at hand; `changeLanguage` fetches the other
 * dictionary before it switches. The document's language follows every switch.
 */
export async function startI18n(nav: LanguageSource | undefined = globalThis.navigator): Promise<I18n> {
  const instance = i18next.createInstance();
  instance.on('languageChanged', markDocumentLanguage);
  await instance
    .use(dictionaries)
    .use(initReactI18next)
    .init({
      ...i18nOptions(chooseStartLanguage(systemLanguageTags(nav), chosenLanguage())),
      resources: { en: { translation: en } },
      partialBundledLanguages: true,
    });
  return instance;
}
