import { useEffect, useRef, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

/**
 * Gives the keyboard back to `previous`. When that control goes away once the modal did its
 * work (a trade's "Close" once it is closed), the keyboard would fall to the page: it moves to
 * the first control left in the nearest part of the page still shown, unless the trader has
 * moved on meanwhile.
 */
function returnFocus(previous: HTMLElement): void {
  previous.focus();
  const ancestors: HTMLElement[] = [];
  for (let node = previous.parentElement; node; node = node.parentElement) ancestors.push(node);
  const stop = () => {
    observer.disconnect();
    document.removeEventListener('focusin', stop);
  };
  const observer = new MutationObserver(() => {
    if (previous.isConnected) return;
    stop();
    if (document.activeElement !== document.body) return;
    const near = ancestors.find((ancestor) => ancestor.isConnected && focusables(ancestor).length > 0);
    if (near) focusables(near)[0]?.focus();
  });
  observer.observe(document.body, { childList: true, subtree: true });
  document.addEventListener('focusin', stop);
}

/**
 * What a trader expects of a modal while `active`: focus moves to its first
 * field (else its first control), Tab and Shift+Tab cycle inside it, Escape
 * calls `onEscape`, and focus returns to where it was once it closes.
 */
export function useModalFocus(active: boolean, container: RefObject<HTMLElement | null>, onEscape: () => void): void {
  const escape = useRef(onEscape);
  escape.current = onEscape;

  useEffect(() => {
    const node = container.current;
    if (!active || !node) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const items = focusables(node);
    (items.find((item) => item.matches('input, select, textarea')) ?? items[0] ?? node).focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        escape.current();
        return;
      }
      if (event.key !== 'Tab') return;
      const cycle = focusables(node);
      const first = cycle[0];
      const last = cycle.at(-1);
      if (!first || !last) {
        event.preventDefault();
        return;
      }
      const current = document.activeElement;
      const outside = !node.contains(current);
      if (event.shiftKey && (current === first || outside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (current === last || outside)) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      if (previous?.isConnected) returnFocus(previous);
    };
  }, [active, container]);
}
