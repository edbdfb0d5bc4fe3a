import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';
import { vi } from 'vitest';
import { PageFrameContext, type PageFrame } from '../frame/PageFrameContext';
import { ToastHost } from '../frame/ToastHost';
import { createI18n } from '../i18n/setup';
import type { Language } from '../i18n/language';

/**
 * Renders `ui` as a screen of the signed-in frame: English texts (or `language`),
 * a page frame whose calls are spies, and the toast stack, so toasts show as text.
 */
export function renderWithFrame(ui: ReactElement, frame: Partial<PageFrame> = {}, language: Language = 'en') {
  const value: PageFrame = {
    openNewTrade: vi.fn(),
    bumpTrades: vi.fn(),
    tradeVersion: 0,
    isOnline: true,
    ...frame,
  };
  const i18n = createI18n(language);
  const wrap = (node: ReactElement, current: PageFrame) => (
    <I18nextProvider i18n={i18n}>
      <PageFrameContext.Provider value={current}>
        {node}
        <ToastHost />
      </PageFrameContext.Provider>
    </I18nextProvider>
  );
  const result = render(wrap(ui, value));
  return {
    ...result,
    frame: value,
    rerenderWith: (node: ReactElement, changes: Partial<PageFrame> = {}) =>
      result.rerender(wrap(node, { ...value, ...changes })),
  };
}
