import i18next, { type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { en } from './en';
import type { Language } from './language';
import { i18nOptions } from './options';
import { tr } from './tr';

/**
 * An instance holding both dictionaries, ready at once: for tests and for drawing the
 * sign-in screen at build time. The running interface starts through `startI18n`.
 * The returned instance also becomes the one that react-i18next hooks use outside a provider.
 */
export function createI18n(language: Language): I18n {
  const instance = i18next.createInstance();
  void instance
    .use(initReactI18next)
    .init({ ...i18nOptions(language), resources: { en: { translation: en }, tr: { translation: tr } } });
  return instance;
}
