export type ToastVariant = 'info' | 'success' | 'error';

export type ToastMessage = {
  id: number;
  message: string;
  variant: ToastVariant;
};

type ToastListener = (toast: ToastMessage) => void;

/** How long a toast stays, counted from its own arrival. */
export const TOAST_DURATION_MS = 4000;

/** An error stays long enough to be read and acted on; any toast can be dismissed sooner. */
export const ERROR_TOAST_DURATION_MS = 12_000;

export function toastDuration(variant: ToastVariant): number {
  return variant === 'error' ? ERROR_TOAST_DURATION_MS : TOAST_DURATION_MS;
}

const listeners = new Set<ToastListener>();
let nextId = 1;

/**
 * Hands a toast to every toast host now shown; with none shown (nobody signed in)
 * it is dropped. Texts arrive already translated.
 */
export function showToast(message: string, variant: ToastVariant = 'info'): void {
  const toast = { id: nextId++, message, variant };
  for (const listener of listeners) listener(toast);
}

/** Registers a toast host; the returned function removes it again. */
export function subscribeToToasts(listener: ToastListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
