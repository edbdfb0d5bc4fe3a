/** Marks the root whose drawn sign-in screen `main` hydrates; the value is the screen's language. */
export const SIGN_IN_LANGUAGE_ATTRIBUTE = 'data-sign-in';

/**
 * Runs inline in the page, right after the root, before the start script: keeps the drawn
 * sign-in screen in the system language when this start shows the sign-in screen, and
 * clears it otherwise, so a signed-in start or the reset screen never flashes the wrong
 * screen. The build inlines this function's source, so it may use only its parameters and
 * the page's globals, and it repeats the start-language rule of `chooseStartLanguage`.
 */
export function keepStartMarkup(doc: Document, tokenKey: string): void {
  const view = doc.defaultView;
  const root = doc.getElementById('root');
  const drawn = Array.from(doc.querySelectorAll<HTMLTemplateElement>('template[data-sign-in]'));
  drawn.forEach((template) => template.remove());
  doc.currentScript?.remove();
  if (view === null || root === null) return;

  const nav = view.navigator;
  const tags = nav.languages !== undefined && nav.languages.length > 0 ? nav.languages : [nav.language];
  const language = String(tags[0] ?? '')
    .toLowerCase()
    .startsWith('tr')
    ? 'tr'
    : 'en';
  let signedOut = false;
  try {
    signedOut = view.localStorage.getItem(tokenKey) === null;
  } catch {
    signedOut = false;
  }
  if (!signedOut || /^\/reset-password\/?$/i.test(view.location.pathname)) {
    root.replaceChildren();
    return;
  }

  const translated = drawn.find((template) => template.getAttribute('data-sign-in') === language);
  if (translated !== undefined) root.replaceChildren(translated.content.cloneNode(true));
  root.setAttribute('data-sign-in', language);
  // Every signed-out address but the reset screen's ends on /login; the app would redirect there.
  if (view.location.pathname !== '/login') view.history.replaceState(view.history.state, '', '/login');
  // Until the script takes over, Enter must not send the form away as a page load.
  root.querySelector('form')?.addEventListener('submit', (event) => event.preventDefault());
  root.querySelector('input')?.focus();
}
