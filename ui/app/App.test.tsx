import { render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { en } from '../i18n/en';
import { createI18n } from '../i18n/setup';
import { App } from './App';

describe('start screen', () => {
  it('shows the brand mark with its wordmark, the product title and subtitle', () => {
    render(
      <I18nextProvider i18n={createI18n('en')}>
        <App />
      </I18nextProvider>,
    );
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(en.app.title);
    expect(screen.getByText(en.app.subtitle)).toBeTruthy();
    // The wordmark names the product, so the mark beside it is decoration.
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByRole('main').querySelector('svg[aria-hidden="true"]')).not.toBeNull();
  });
});
