import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider, useTranslation } from 'react-i18next';
import { afterEach, describe, expect, it } from 'vitest';
import { en } from './en';
import { CHOSEN_LANGUAGE_KEY, rememberLanguage, type Language, type LanguageSource } from './language';
import { startI18n } from './start';
import { tr } from './tr';
import { useLanguage } from './useLanguage';

afterEach(() => {
  localStorage.clear();
});

const ENGLISH_SYSTEM: LanguageSource = { languages: ['en-GB'], language: 'en-GB' };

describe('startI18n', () => {
  it.each<[string, LanguageSource | undefined, Language]>([
    ['a Turkish system', { languages: ['tr-TR', 'en-US'], language: 'tr-TR' }, 'tr'],
    ['an English system', { languages: ['en-US'], language: 'en-US' }, 'en'],
    ['a German system that also knows Turkish', { languages: ['de', 'tr'], language: 'de' }, 'en'],
    ['a system that names no language', undefined, 'en'],
  ])('starts %s in the right language, its texts at hand', async (_case, nav, expected) => {
    const i18n = await startI18n(nav);
    expect(i18n.language).toBe(expected);
    expect(i18n.t('nav.review')).toBe((expected === 'tr' ? tr : en).nav.review);
  });

  it('ignores a language left in storage and follows the system again', async () => {
    localStorage.setItem('i18nextLng', 'tr');
    const i18n = await startI18n({ languages: ['en-US'], language: 'en-US' });
    expect(i18n.language).toBe('en');
  });

  it('remembers a switched language on this computer and starts in it next time', async () => {
    const first = await startI18n(ENGLISH_SYSTEM);
    await first.changeLanguage('tr');
    expect(first.t('sidebar.newTrade')).toBe(tr.sidebar.newTrade);
    expect(document.documentElement.lang).toBe('tr');
    // Only the trader's own choice is remembered: a switch made by the interface itself is not.
    expect(localStorage.getItem(CHOSEN_LANGUAGE_KEY)).toBeNull();

    rememberLanguage('tr');
    const restarted = await startI18n(ENGLISH_SYSTEM);
    expect(restarted.language).toBe('tr');
    expect(document.documentElement.lang).toBe('tr');
  });

  it.each<[string, string]>([
    ['a language the interface does not have', 'de'],
    ['an empty text', ''],
  ])('follows the system when the remembered choice is %s', async (_case, stored) => {
    localStorage.setItem(CHOSEN_LANGUAGE_KEY, stored);
    const i18n = await startI18n(ENGLISH_SYSTEM);
    expect(i18n.language).toBe('en');
    expect(document.documentElement.lang).toBe('en');
  });

  it('starts in English without the Turkish dictionary and fetches it on the first switch', async () => {
    const i18n = await startI18n(ENGLISH_SYSTEM);
    expect(i18n.hasResourceBundle('tr', 'translation')).toBe(false);
    await i18n.changeLanguage('tr');
    expect(i18n.hasResourceBundle('tr', 'translation')).toBe(true);
    expect(i18n.t('wizard.step', { current: 1, total: 3 })).toBe('Adım 1 / 3');
  });
});

function SwitchProbe() {
  const { t } = useTranslation();
  const { changeLanguage } = useLanguage();
  return (
    <section>
      <h1>{t('pages.settings')}</h1>
      <button type="button" onClick={() => void changeLanguage('tr')}>
        Türkçe
      </button>
      <button type="button" onClick={() => void changeLanguage('en')}>
        English
      </button>
    </section>
  );
}

describe('the language switch of a started interface', () => {
  it('redraws in Turkish once its dictionary has arrived, and back in English', async () => {
    const i18n = await startI18n(ENGLISH_SYSTEM);
    render(
      <I18nextProvider i18n={i18n}>
        <SwitchProbe />
      </I18nextProvider>,
    );
    const user = userEvent.setup();
    expect(screen.getByRole('heading').textContent).toBe(en.pages.settings);
    await user.click(screen.getByRole('button', { name: 'Türkçe' }));
    expect((await screen.findByRole('heading', { name: tr.pages.settings })).textContent).toBe(tr.pages.settings);
    expect([localStorage.getItem(CHOSEN_LANGUAGE_KEY), document.documentElement.lang]).toEqual(['tr', 'tr']);
    await act(async () => user.click(screen.getByRole('button', { name: 'English' })));
    expect(screen.getByRole('heading').textContent).toBe(en.pages.settings);
    expect([localStorage.getItem(CHOSEN_LANGUAGE_KEY), document.documentElement.lang]).toEqual(['en', 'en']);
  });
});
