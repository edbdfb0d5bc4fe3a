/** Marks the root whose drawn sign-in screen `main` hydrates; the value is the screen's language. */
export const SIGN_IN_LANGUAGE_ATTRIBUTE = 'data-sign-in';

/** The button the trader last pressed (a sign-in by Enter counts as its button) before the script ran. */
type EarlyInput = { action?: HTMLButtonElement };

/** The root of a drawn sign-in screen, noting presses until the script takes it over. */
export type DrawnRoot = HTMLElement & { keldranEarlyInput?: EarlyInput };

/**
 * Hands what the trader did on the drawn screen to the script that now runs it: the text
 * typed into its fields (whether or not the engine caught it up by itself), then the last
 * button pressed.
 */
export function takeOverEarlyInput(root: DrawnRoot): void {
  const early = root.keldranEarlyInput;
  if (early === undefined) return;
  delete root.keldranEarlyInput;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  root.querySelectorAll('input').forEach((input) => {
    const typed = input.value;
    if (typed === '' || setValue === undefined) return;
    // The screen notes a field's value as it is set through the field itself, and answers only
    // to an input that differs from what it noted: so note it empty, then type it afresh.
    input.value = '';
    setValue.call(input, typed);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  const action = early.action;
  if (action === undefined) return;
  // Pressed once the screen has taken the refilled text into its state (a sign-in reads it);
  // as a real press does, the button takes the focus before it acts.
  setTimeout(() => {
    if (!action.isConnected) return;
    action.focus();
    action.click();
  });
}

/**
 * Runs inline in the page, right after the root: keeps the drawn sign-in screen in the
 * system language when this start shows the sign-in screen, and clears it otherwise, so a
 * signed-in start or the reset screen never flashes the wrong screen. Then it loads the
 * start script `startScript`: at once for a cleared screen, and after the first paint for
 * a kept one, as parsing and running the script first would hold that paint back. The
 * build inlines this function's source, so it may use only its parameters and the page's
 * globals, and it repeats the start-language rule of `chooseStartLanguage` (the language
 * chosen on this computer under `languageKey`, else the system's).
 */
export function keepStartMarkup(doc: Document, tokenKey: string, startScript: string, languageKey: string): void {
  const view = doc.defaultView;
  const root = doc.getElementById('root');
  const drawn = Array.from(doc.querySelectorAll<HTMLTemplateElement>('template[data-sign-in]'));
  drawn.forEach((template) => template.remove());
  doc.currentScript?.remove();
  let started = false;
  const loadStartScript = () => {
    if (started) return;
    started = true;
    const script = doc.createElement('script');
    script.type = 'module';
    script.crossOrigin = '';
    script.src = startScript;
    doc.head.append(script);
  };
  if (view === null || root === null) {
    loadStartScript();
    return;
  }

  const nav = view.navigator;
  const tags = nav.languages !== undefined && nav.languages.length > 0 ? nav.languages : [nav.language];
  let chosen: string | null = null;
  let signedOut: boolean;
  try {
    chosen = view.localStorage.getItem(languageKey);
    signedOut = view.localStorage.getItem(tokenKey) === null;
  } catch {
    signedOut = false;
  }
  const language =
    chosen === 'en' || chosen === 'tr'
      ? chosen
      : String(tags[0] ?? '')
            .toLowerCase()
            .startsWith('tr')
        ? 'tr'
        : 'en';
  doc.documentElement.lang = language;
  if (!signedOut || /^\/reset-password\/?$/i.test(view.location.pathname)) {
    root.replaceChildren();
    loadStartScript();
    return;
  }

  const translated = drawn.find((template) => template.getAttribute('data-sign-in') === language);
  if (translated !== undefined) root.replaceChildren(translated.content.cloneNode(true));
  root.setAttribute('data-sign-in', language);
  // Every signed-out address but the reset screen's ends on /login; the app would redirect there.
  if (view.location.pathname !== '/login') view.history.replaceState(view.history.state, '', '/login');
  // Until the script takes over, Enter must not send the form away as a page load; the last
  // button pressed (sign-in, by click or Enter, or switching to sign-up or the reset request)
  // is noted and pressed again once the script has taken over.
  const drawnRoot: DrawnRoot = root;
  const early: EarlyInput = {};
  drawnRoot.keldranEarlyInput = early;
  root.addEventListener('click', (event) => {
    const button = event.target instanceof view.Element ? event.target.closest('button') : null;
    if (drawnRoot.keldranEarlyInput === early && button?.type === 'button') early.action = button;
  });
  root.querySelector('form')?.addEventListener('submit', (event) => {
    if (drawnRoot.keldranEarlyInput !== early) return;
    event.preventDefault();
    const submitter = event.submitter ?? (event.target as HTMLFormElement).querySelector('button[type=submit]');
    if (submitter instanceof view.HTMLButtonElement) early.action = submitter;
  });
  root.querySelector('input')?.focus();

  // A window that never paints (hidden at start) gets its script after half a second.
  view.setTimeout(loadStartScript, 500);
  const Observer = view.PerformanceObserver;
  if (Observer === undefined || !Observer.supportedEntryTypes.includes('paint')) {
    loadStartScript();
    return;
  }
  new Observer((_entries, observer) => {
    observer.disconnect();
    view.setTimeout(loadStartScript);
  }).observe({ type: 'paint', buffered: true });
}
