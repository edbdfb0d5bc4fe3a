import { useEffect, useState } from 'react';
import { TOAST_DURATION_MS, subscribeToToasts, type ToastMessage, type ToastVariant } from './toast';

const kVariantClass: Record<ToastVariant, string> = {
  info: '',
  success: 'text-profit',
  error: 'text-loss',
};

/** The stack of toasts at the bottom right, newest at the bottom, each leaving on its own timer. */
export function ToastHost() {
  const [toasts, setToasts] = useState<ToastMessage[]>([]);

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const unsubscribe = subscribeToToasts((toast) => {
      setToasts((shown) => [...shown, toast]);
      const timer = setTimeout(() => {
        timers.delete(timer);
        setToasts((shown) => shown.filter((item) => item.id !== toast.id));
      }, TOAST_DURATION_MS);
      timers.add(timer);
    });
    return () => {
      unsubscribe();
      for (const timer of timers) clearTimeout(timer);
    };
  }, []);

  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed right-4 bottom-4 z-[1000] flex max-w-[24rem] flex-col gap-2"
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          className={`glass-panel pointer-events-auto px-4 py-3 text-sm ${kVariantClass[toast.variant]}`}
        >
          {toast.message}
        </div>
      ))}
    </div>
  );
}
