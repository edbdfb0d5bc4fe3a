import { StrictMode } from 'react';
import { createRoot, hydrateRoot, type Root } from 'react-dom/client';
import { App } from './App';
import { SIGN_IN_LANGUAGE_ATTRIBUTE, takeOverEarlyInput, type DrawnRoot } from './startMarkup';

/**
 * Draws the interface into `container`. A page that arrived with the sign-in screen drawn
 * in `language` is taken over by the same tree (the page loads this script only once that
 * screen is on display); what the trader typed meanwhile stays, and the last button pressed
 * is pressed again then. Any other start draws from scratch. Returns the root that has
 * taken the container.
 */
export function startApp(container: HTMLElement, language: string): Root {
  if (container.getAttribute(SIGN_IN_LANGUAGE_ATTRIBUTE) === language) {
    const drawn: DrawnRoot = container;
    const app = (
      <StrictMode>
        <App onShown={() => takeOverEarlyInput(drawn)} />
      </StrictMode>
    );
    return hydrateRoot(container, app);
  }
  container.replaceChildren();
  container.removeAttribute(SIGN_IN_LANGUAGE_ATTRIBUTE);
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  return root;
}
