import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { subscribeToToasts, toastDuration, type ToastMessage, type ToastVariant } from './toast';

const VARIANT_CLASS: Record<ToastVariant, string> = {
  info: '',
  success: 'text-profit',
  error: 'text-loss',
};

/**
 * The stack of toasts, newest at the bottom, each leaving on its own timer or when dismissed.
 * It is a strip of its own below the screen, not a layer over it, so a toast never lies over
 * a button; the screen above gives up the height while toasts are shown.
 */
export function ToastHost() {
  const { t } = useTranslation();
  const [toasts, setToasts] = useState<ToastMessage[]>([]);

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const unsubscribe = subscribeToToasts((toast) => {
      setToasts((shown) => [...shown, toast]);
      const timer = setTimeout(() => {
        timers.delete(timer);
        setToasts((shown) => shown.filter((item) => item.id !== toast.id));
      }, toastDuration(toast.variant));
      timers.add(timer);
    });
    return () => {
      unsubscribe();
      for (const timer of timers) clearTimeout(timer);
    };
  }, []);

  const dismiss = (id: number) => setToasts((shown) => shown.filter((item) => item.id !== id));

  return (
    <div
      role="status"
      aria-live="polite"
      className="flex flex-col items-end gap-2 px-4 empty:hidden [&:not(:empty)]:py-3"
    >
      {toasts.map((toast) => (
        <div key={toast.id} className="glass-panel flex max-w-[24rem] items-start gap-3 py-2 pr-2 pl-4 text-sm">
          <p className={`py-1 ${VARIANT_CLASS[toast.variant]}`}>{toast.message}</p>
          <button
            type="button"
            aria-label={t('toast.dismiss')}
            className="shrink-0 rounded-[var(--radius-control)] p-1.5 text-text-secondary hover:bg-surface-hover hover:text-text-primary"
            onClick={() => dismiss(toast.id)}
          >
            <svg aria-hidden="true" width="12" height="12" viewBox="0 0 12 12" stroke="currentColor" strokeWidth="1.5">
              <path d="M2 2l8 8M10 2l-8 8" strokeLinecap="round" />
            </svg>
          </button>
        </div>
      ))}
    </div>
  );
}
