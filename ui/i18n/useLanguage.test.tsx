import { act, cleanup, render, screen } from '@testing-library/react';
import { I18nextProvider, useTranslation } from 'react-i18next';
import { afterEach, describe, expect, it } from 'vitest';
import { en } from './en';
import { CHOSEN_LANGUAGE_KEY } from './language';
import { createI18n } from './setup';
import { tr } from './tr';
import { useLanguage } from './useLanguage';

afterEach(cleanup);

function LanguageProbe() {
  const { t } = useTranslation();
  const { language, changeLanguage } = useLanguage();
  return (
    <section>
      <h1>{t('pages.settings')}</h1>
      <p>{t('wizard.step', { current: 1, total: 3 })}</p>
      <output aria-label="language">{language}</output>
      <button type="button" onClick={() => void changeLanguage('tr')}>
        Türkçe
      </button>
      <button type="button" onClick={() => void changeLanguage('en')}>
        English
      </button>
    </section>
  );
}

function renderProbe() {
  const i18n = createI18n('en');
  render(
    <I18nextProvider i18n={i18n}>
      <LanguageProbe />
    </I18nextProvider>,
  );
}

describe('useLanguage', () => {
  it('redraws the shown texts in the chosen language at once', async () => {
    renderProbe();
    expect(screen.getByRole('heading').textContent).toBe(en.pages.settings);
    expect(screen.getByLabelText('language').textContent).toBe('en');

    await act(async () => screen.getByRole('button', { name: 'Türkçe' }).click());
    expect(screen.getByRole('heading').textContent).toBe(tr.pages.settings);
    expect(screen.getByText('Adım 1 / 3')).toBeTruthy();
    expect(screen.getByLabelText('language').textContent).toBe('tr');

    await act(async () => screen.getByRole('button', { name: 'English' }).click());
    expect(screen.getByRole('heading').textContent).toBe(en.pages.settings);
    expect(screen.getByLabelText('language').textContent).toBe('en');
  });

  it('remembers the chosen language on this computer, and only that', async () => {
    renderProbe();
    await act(async () => screen.getByRole('button', { name: 'Türkçe' }).click());
    expect(localStorage.getItem(CHOSEN_LANGUAGE_KEY)).toBe('tr');
    expect(localStorage.length).toBe(1);
    localStorage.clear();
  });
});
