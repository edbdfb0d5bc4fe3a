import { useEffect, useId, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { listCatalog, type Emotion } from '../api/catalogs';
import { closeTrade, getTrade, type Trade } from '../api/trades';
import { classNames } from '../shared/classNames';
import { useLatestLoad } from '../shared/useLatestLoad';
import { useConnection } from '../frame/ConnectionContext';
import { useTimeZone } from '../frame/TimeZoneContext';
import { FieldErrorContext, TiedInput } from '../shared/fieldError';
import { serviceErrorField, serviceErrorText } from '../shared/serviceErrorText';
import { typedNumber } from '../shared/typedNumber';
import { fromZonedInputValue, toZonedInputValue } from '../shared/zonedTime';
import {
  buildTradeCloseRequest,
  closeFieldCode,
  estimateClosePnl,
  formatQuantity,
  type CloseOutcome,
} from './close/closeTrade';
import { readDecimal } from '../shared/decimal';
import { decimalText } from './draft';
import { useModalFocus } from './useModalFocus';
import { ErrorAlert } from '../shared/ErrorAlert';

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

type Planned = { entryPrice: string; plannedSl: string; plannedTp: string; contractSize: string };

function text(value: string | number | null | undefined): string {
  return value == null ? '' : String(value);
}

function plannedOf(loaded: Trade): Planned {
  const firstEntry = (loaded.legs ?? []).find((leg) => leg.leg_type === 'entry');
  return {
    entryPrice: text(loaded.avg_entry_price) || text(firstEntry?.price),
    plannedSl: text(firstEntry?.planned_sl),
    plannedTp: text(firstEntry?.planned_tp),
    contractSize: text(loaded.contract_size) || '1',
  };
}

/** The trade's details as the dialog's loading ended: the trade, or none when the load failed. */
type TradeDetails = { loaded?: Trade };

function loadDetails(id: string): Promise<TradeDetails> {
  return getTrade(id).then(
    (loaded) => ({ loaded }),
    () => ({}),
  );
}

type Estimate = 'win' | 'loss' | 'breakeven';

function estimateOf(
  trade: Trade,
  planned: Planned,
  exitPrice: string,
  quantity: string,
  fees: string,
): Estimate | undefined {
  const entry = readDecimal(planned.entryPrice);
  const exit = typedNumber(exitPrice);
  const size = typedNumber(quantity);
  if (entry === undefined || exit === undefined || size === undefined || size <= 0) return undefined;
  const pnl = estimateClosePnl({
    side: trade.side,
    entry,
    exit,
    quantity: size,
    contractSize: readDecimal(planned.contractSize),
    fees: typedNumber(fees),
    symbol: trade.symbol,
  });
  if (pnl > 0) return 'win';
  if (pnl < 0) return 'loss';
  return 'breakeven';
}

const kEstimateClass: Record<Estimate, string> = {
  win: 'text-profit',
  loss: 'text-loss',
  breakeven: 'text-text-secondary',
};

const kOutcomes: CloseOutcome[] = ['tp', 'sl', 'manual'];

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
  const [outcome, setOutcome] = useState<CloseOutcome>('manual');
  const [exitPrice, setExitPrice] = useState('');
  const [quantity, setQuantity] = useState('');
  const [fees, setFees] = useState('0');
  // The moment the form opened: sent as it is while the shown minute is left alone, so an
  // exit recorded right after its entry never lands before it by the dropped seconds.
  const [openedAt] = useState(() => new Date());
  const [executedAt, setExecutedAt] = useState(() => toZonedInputValue(openedAt, zone));
  const [reflection, setReflection] = useState('');
  const [followedPlan, setFollowedPlan] = useState(trade.followed_plan ?? true);
  const [emotionId, setEmotionId] = useState(trade.emotion_id ?? '');
  const emotions = useLatestLoad<Emotion[]>(() => listCatalog('emotions'), [], [], [trade.id]).value;
  const [planned, setPlanned] = useState<Planned>({ entryPrice: '', plannedSl: '', plannedTp: '', contractSize: '1' });
  const [submitting, setSubmitting] = useState(false);
  // The message, and the field it refuses when it is one: that field is marked and takes the keyboard.
  const [error, setError] = useState<{ text: string; field?: string }>({ text: '' });
  const errorId = useId();
  const dialog = useRef<HTMLFormElement>(null);
  const priceField = useRef<HTMLInputElement>(null);
  const titleId = useId();
  const hintId = useId();
  const priceId = useId();

  useModalFocus(true, dialog, onDismiss);

  // A reply for a dismissed dialog, or one opened since for another trade, is dropped.
  const details = useLatestLoad<TradeDetails | undefined>(() => loadDetails(trade.id), [trade.id], undefined).value;
  // The fields show once the loaded values are in them, never empty for a moment before.
  const [loading, setLoading] = useState(true);
  // The form belongs to one trade (it is keyed by its id): each load fills it once, and a
  // language switch later refills nothing the trader may have typed over.
  const filledFrom = useRef<TradeDetails | undefined>(undefined);
  useEffect(() => {
    if (details === undefined || filledFrom.current === details) return;
    filledFrom.current = details;
    if (details.loaded) {
      setQuantity(formatQuantity(details.loaded));
      setPlanned(plannedOf(details.loaded));
    } else {
      setError({ text: t('trades.closeLoadFailed') });
    }
    setLoading(false);
  }, [details, t]);

  useEffect(() => {
    if (!loading) priceField.current?.focus();
  }, [loading]);

  useEffect(() => {
    if (error.field) dialog.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
  }, [error]);

  const choose = (next: CloseOutcome) => {
    setOutcome(next);
    if (next === 'tp' && planned.plannedTp) setExitPrice(planned.plannedTp);
    if (next === 'sl' && planned.plannedSl) setExitPrice(planned.plannedSl);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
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
            executed_at:
              executedAt === toZonedInputValue(openedAt, zone)
                ? openedAt.toISOString()
                : fromZonedInputValue(executedAt, zone),
          },
          { reflection, followedPlan, emotionId },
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

  const estimate = estimateOf(trade, planned, exitPrice, quantity, fees);
  const outcomeHint =
    outcome === 'tp' && !planned.plannedTp
      ? t('trades.outcomeNoTp')
      : outcome === 'sl' && !planned.plannedSl
        ? t('trades.outcomeNoSl')
        : '';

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
              <fieldset>
                <legend className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.closeOutcome')}</legend>
                <div className="grid grid-cols-3 gap-2">
                  {kOutcomes.map((item) => (
                    <button
                      key={item}
                      type="button"
                      aria-pressed={outcome === item}
                      className={classNames('chip justify-center', outcome === item && 'chip-active')}
                      onClick={() => choose(item)}
                    >
                      {t(`trades.outcome.${item}`)}
                    </button>
                  ))}
                </div>
                {outcomeHint && <p className="mt-1.5 text-xs text-text-secondary">{outcomeHint}</p>}
              </fieldset>
              <div>
                <div className="mb-1 flex items-center justify-between text-xs font-medium">
                  <label htmlFor={priceId} className="text-text-secondary">
                    {t('trades.closePrice')}
                  </label>
                  {estimate && <span className={kEstimateClass[estimate]}>{t(`trades.result.${estimate}`)}</span>}
                </div>
                <TiedInput
                  field="price"
                  id={priceId}
                  ref={priceField}
                  className="input-field font-data"
                  inputMode="decimal"
                  required
                  value={exitPrice}
                  onChange={(event) => setExitPrice(event.target.value)}
                />
              </div>
              <Field label={t('trades.closeQuantity')}>
                <TiedInput
                  field="quantity"
                  className="input-field font-data"
                  inputMode="decimal"
                  required
                  value={quantity}
                  onChange={(event) => setQuantity(event.target.value)}
                />
              </Field>
              <Field label={t('trades.closeFees')}>
                <TiedInput
                  field="fees"
                  className="input-field font-data"
                  inputMode="decimal"
                  value={fees}
                  onChange={(event) => setFees(event.target.value)}
                />
              </Field>
              <Field label={t('trades.closeTime')}>
                <TiedInput
                  field="executed_at"
                  type="datetime-local"
                  className="input-field font-data"
                  required
                  value={executedAt}
                  onChange={(event) => setExecutedAt(event.target.value)}
                />
              </Field>
              <Field label={t('trades.closeReflection')}>
                <textarea
                  className="input-field"
                  rows={3}
                  placeholder={t('trades.closeReflectionPlaceholder')}
                  value={reflection}
                  onChange={(event) => setReflection(event.target.value)}
                />
              </Field>
              <Field label={t('wizard.fields.emotion')}>
                <select
                  className="input-field"
                  value={emotionId}
                  onChange={(event) => setEmotionId(event.target.value)}
                >
                  <option value="">{t('wizard.fields.emotion')}</option>
                  {emotions.map((emotion) => (
                    <option key={emotion.id} value={emotion.id}>
                      {emotion.name}
                    </option>
                  ))}
                </select>
              </Field>
              <label className="flex items-center gap-2 text-sm text-text-primary">
                <input
                  type="checkbox"
                  checked={followedPlan}
                  onChange={(event) => setFollowedPlan(event.target.checked)}
                />
                {t('trades.followedPlan')}
              </label>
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

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs font-medium text-text-secondary">{label}</span>
      {children}
    </label>
  );
}
