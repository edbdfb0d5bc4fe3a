import { StrictMode } from 'react';
import { createRoot, hydrateRoot, type Root } from 'react-dom/client';
import { App } from './App';
import { SIGN_IN_LANGUAGE_ATTRIBUTE } from './startMarkup';

/**
 * Draws the interface into `container`. A page that arrived with the sign-in screen drawn
 * in `language` is taken over by the same tree once that screen is on display, so its first
 * paint never waits for this work and what the trader typed meanwhile stays; any other
 * start draws from scratch. Resolves to the root once the tree has taken the container.
 */
export function startApp(container: HTMLElement, language: string): Promise<Root> {
  const app = (
    <StrictMode>
      <App />
    </StrictMode>
  );
  if (container.getAttribute(SIGN_IN_LANGUAGE_ATTRIBUTE) === language) {
    return new Promise((resolve) => {
      requestAnimationFrame(() => setTimeout(() => resolve(hydrateRoot(container, app))));
    });
  }
  container.replaceChildren();
  container.removeAttribute(SIGN_IN_LANGUAGE_ATTRIBUTE);
  const root = createRoot(container);
  root.render(app);
  return Promise.resolve(root);
}
