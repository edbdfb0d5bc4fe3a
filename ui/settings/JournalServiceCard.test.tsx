import { render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it } from 'vitest';
import { createI18n } from '../i18n/setup';
import { JournalServiceCard } from './JournalServiceCard';

const LOCAL = 'http://127.0.0.1:41234/api/v1';

afterEach(() => {
  delete window.__KELDRAN_RUNTIME__;
});

function renderCard(language: 'en' | 'tr', apiBaseUrl: string) {
  render(
    <I18nextProvider i18n={createI18n(language)}>
      <JournalServiceCard apiBaseUrl={apiBaseUrl} />
    </I18nextProvider>,
  );
}

describe('JournalServiceCard', () => {
  it.each([
    ['en', 'Journal service', 'This computer'],
    ['tr', 'Günlük hizmeti', 'Bu bilgisayar'],
  ] as const)('names the service the host runs here in %s', (language, heading, place) => {
    window.__KELDRAN_RUNTIME__ = { apiBaseUrl: LOCAL, localService: true };
    renderCard(language, LOCAL);
    expect(screen.getByRole('heading', { name: heading })).toBeTruthy();
    expect(screen.getByText(place)).toBeTruthy();
    expect(screen.queryByText(LOCAL)).toBeNull();
  });

  it('shows the address of a service elsewhere', () => {
    window.__KELDRAN_RUNTIME__ = { apiBaseUrl: 'https://journal.example.com/api/v1' };
    renderCard('en', 'https://journal.example.com/api/v1');
    expect(screen.getByText('https://journal.example.com/api/v1')).toBeTruthy();
    expect(screen.queryByText('This computer')).toBeNull();
  });
});
