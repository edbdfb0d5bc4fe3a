import { useCallback, useEffect, useId, useReducer, useRef, useState, type FormEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { listCatalog, type Emotion } from '../api/catalogs';
import { closeTrade, getTrade, type Trade } from '../api/trades';
import { useLatestLoad } from '../shared/useLatestLoad';
import { useConnection } from '../frame/ConnectionContext';
import { useTimeZone } from '../frame/TimeZoneContext';
import { ErrorAlert } from '../shared/ErrorAlert';
import { FieldErrorContext } from '../shared/fieldError';
import { serviceErrorField, serviceErrorText } from '../shared/serviceErrorText';
import { fromZonedInputValue, toZonedInputValue } from '../shared/zonedTime';
import { closeFormReducer, openCloseForm, type CloseForm } from './close/closeForm';
import { CloseTradeFields } from './close/CloseTradeFields';
import { buildTradeCloseRequest, closeFieldCode } from './close/closeTrade';
import { decimalText } from './draft';
import { useModalFocus } from './useModalFocus';

type CloseTradeDialogProps = {
  /** The trade to close; nothing is drawn without one. */
  trade: Trade | null | undefined;
  onDismiss: () => void;
  /** Called after the service closed the trade, before onDismiss. */
  onSuccess: () => void;
};

/** The dialog with which an open trade gets its exit leg and post-close reflection. */
export function CloseTradeDialog({ trade, onDismiss, onSuccess }: CloseTradeDialogProps) {
  if (!trade) return null;
  // Drawn on the document itself: a page's own animation (transform, filter) would otherwise
  // pin the overlay to the page instead of the window. A new trade starts a fresh form.
  return createPortal(
    <CloseTradeForm key={trade.id} trade={trade} onDismiss={onDismiss} onSuccess={onSuccess} />,
    document.body,
  );
}

/** The trade's details as the dialog's loading ended: the trade, or none when the load failed. */
type TradeDetails = { loaded?: Trade };

function loadDetails(id: string): Promise<TradeDetails> {
  return getTrade(id).then(
    (loaded) => ({ loaded }),
    () => ({}),
  );
}

/** The message, and the field it refuses when it is one: that field is marked and takes the keyboard. */
type CloseError = { text: string; field?: string };

/**
 * The form of one trade (the form is keyed by its id), filled once from each load of its details:
 * a language switch later refills nothing the trader may have typed over. `loading` holds until the
 * loaded values are in the fields, so they never show empty for a moment before.
 */
function useCloseForm(trade: Trade, openedAt: Date, onLoadFailed: () => void) {
  const { zone } = useTimeZone();
  const [form, step] = useReducer(closeFormReducer, undefined, () =>
    openCloseForm(trade, toZonedInputValue(openedAt, zone)),
  );
  // A reply for a dismissed dialog, or one opened since for another trade, is dropped.
  const details = useLatestLoad<TradeDetails | undefined>(() => loadDetails(trade.id), [trade.id], undefined).value;
  const [loading, setLoading] = useState(true);
  const filledFrom = useRef<TradeDetails | undefined>(undefined);
  useEffect(() => {
    if (details === undefined || filledFrom.current === details) return;
    filledFrom.current = details;
    if (details.loaded) step({ type: 'loaded', trade: details.loaded });
    else onLoadFailed();
    setLoading(false);
  }, [details, onLoadFailed]);
  return { form, step, loading };
}

/**
 * The exit time to send: the moment the form opened, as it is, while the shown minute is left
 * alone, so an exit recorded right after its entry never lands before it by the dropped seconds.
 */
function exitTime(form: CloseForm, openedAt: Date, zone: string): string {
  return form.executedAt === toZonedInputValue(openedAt, zone)
    ? openedAt.toISOString()
    : fromZonedInputValue(form.executedAt, zone);
}

function CloseTradeForm({
  trade,
  onDismiss,
  onSuccess,
}: {
  trade: Trade;
  onDismiss: () => void;
  onSuccess: () => void;
}) {
  const { t } = useTranslation();
  const { isOnline } = useConnection();
  const { zone } = useTimeZone();
  const [openedAt] = useState(() => new Date());
  const [error, setError] = useState<CloseError>({ text: '' });
  const [submitting, setSubmitting] = useState(false);
  const emotions = useLatestLoad<Emotion[]>(() => listCatalog('emotions'), [], [], [trade.id]).value;
  const loadFailed = useCallback(() => setError({ text: t('trades.closeLoadFailed') }), [t]);
  const { form, step, loading } = useCloseForm(trade, openedAt, loadFailed);
  const errorId = useId();
  const dialog = useRef<HTMLFormElement>(null);
  const priceField = useRef<HTMLInputElement>(null);
  const titleId = useId();
  const hintId = useId();

  useModalFocus(true, dialog, onDismiss);

  useEffect(() => {
    if (!loading) priceField.current?.focus();
  }, [loading]);

  useEffect(() => {
    if (error.field) dialog.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
  }, [error]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const { exitPrice, quantity, fees } = form;
    if (!exitPrice || !quantity || submitting || !isOnline) return;
    const refused = closeFieldCode(exitPrice, quantity, fees);
    if (refused) {
      setError({ text: t(`wizard.errors.${refused}`), field: refused.slice('leg_'.length) });
      return;
    }
    setSubmitting(true);
    setError({ text: '' });
    try {
      await closeTrade(
        trade.id,
        buildTradeCloseRequest(
          {
            price: decimalText(exitPrice),
            quantity: decimalText(quantity),
            fees: fees.trim() === '' ? fees : decimalText(fees),
            executed_at: exitTime(form, openedAt, zone),
          },
          { reflection: form.reflection, followedPlan: form.followedPlan, emotionId: form.emotionId },
        ),
      );
      onSuccess();
      onDismiss();
    } catch (failure) {
      setError({ text: serviceErrorText(failure, t, t('trades.closeFailed')), field: serviceErrorField(failure) });
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <form
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={hintId}
        onSubmit={(event) => void submit(event)}
        className="flex max-h-[90vh] w-full max-w-md flex-col rounded-[var(--radius-panel)] border border-glass-border bg-bg-base shadow-xl"
      >
        <header className="border-b border-glass-border px-5 py-4">
          <h2 id={titleId} className="text-base font-semibold text-text-primary">
            {t('trades.closeTitle', { symbol: trade.symbol })}
          </h2>
          <p id={hintId} className="mt-0.5 text-xs text-text-secondary">
            {t('trades.closeHint')}
          </p>
        </header>
        <div className="flex-1 space-y-4 overflow-y-auto px-5 py-4">
          {loading ? (
            <p className="text-sm text-text-secondary">{t('common.loading')}</p>
          ) : (
            <FieldErrorContext.Provider value={error.field ? { field: error.field, messageId: errorId } : undefined}>
              <CloseTradeFields trade={trade} form={form} onStep={step} emotions={emotions} priceField={priceField} />
            </FieldErrorContext.Provider>
          )}
          {error.text && <ErrorAlert id={errorId}>{error.text}</ErrorAlert>}
        </div>
        <footer className="flex justify-end gap-2 border-t border-glass-border px-5 py-3">
          <button type="button" className="btn-secondary" onClick={onDismiss}>
            {t('wizard.cancel')}
          </button>
          <button type="submit" className="btn-primary" disabled={submitting || loading || !isOnline}>
            {submitting ? t('common.loading') : t('trades.closeSubmit')}
          </button>
        </footer>
      </form>
    </div>
  );
}
