import { useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { listCatalog } from '../../api/catalogs';
import { createTrade } from '../../api/trades';
import { useConnection } from '../../frame/ConnectionContext';
import { showToast } from '../../frame/toast';
import { classNames } from '../../shared/classNames';
import { FieldErrorContext } from '../../shared/fieldError';
import { serviceErrorField, serviceErrorText } from '../../shared/serviceErrorText';
import {
  buildTradeCreateRequest,
  defaultTradeDraft,
  isDraftTouched,
  legsProblem,
  problemField,
  validateBasics,
  validateLinks,
  type DraftProblem,
  type TradeDraft,
} from '../draft';
import { useModalFocus } from '../useModalFocus';
import { WizardBasicsStep } from './WizardBasicsStep';
import { WizardJournalStep } from './WizardJournalStep';
import { NO_CATALOGS, type JournalCatalogs } from '../TradeChoices';
import { WizardLegsStep } from './WizardLegsStep';
import { ErrorAlert } from '../../shared/ErrorAlert';

export type TradeWizardProps = {
  open: boolean;
  onClose: () => void;
  /** Called after a trade was saved; the frame passes `bumpTrades`. */
  onCreated?: () => void;
};

type Step = 1 | 2 | 3;
const STEPS: Step[] = [1, 2, 3];

/**
 * The drawer in which a trader records a new trade in three steps. The
 * catalogs are asked for at every opening; replies that arrive after it closed
 * still fill the lists.
 */
export function TradeWizard({ open, onClose, onCreated }: TradeWizardProps) {
  const [catalogs, setCatalogs] = useState<JournalCatalogs>(NO_CATALOGS);

  useEffect(() => {
    if (!open) return;
    Promise.all([listCatalog('emotions'), listCatalog('strategies'), listCatalog('tags')]).then(
      ([emotions, strategies, tags]) => setCatalogs({ emotions, strategies, tags }),
      () => undefined,
    );
  }, [open]);

  // Closed, the drawer is gone with its state: every opening starts from a fresh draft on step 1.
  if (!open) return null;
  return <WizardDrawer catalogs={catalogs} onClose={onClose} onCreated={onCreated} />;
}

type DrawerProps = {
  catalogs: JournalCatalogs;
  onClose: () => void;
  onCreated?: () => void;
};

function WizardDrawer({ catalogs, onClose, onCreated }: DrawerProps) {
  const { t } = useTranslation();
  const { isOnline } = useConnection();
  const [step, setStep] = useState<Step>(1);
  const [opening] = useState<TradeDraft>(() => defaultTradeDraft());
  const [draft, setDraft] = useState<TradeDraft>(opening);
  const [saving, setSaving] = useState(false);
  // The message, and the field it refuses when it is one: that field is marked and takes the keyboard.
  const [error, setError] = useState<{ text: string; field?: string }>({ text: '' });
  const errorId = useId();
  const drawer = useRef<HTMLDivElement>(null);
  const stepBody = useRef<HTMLDivElement>(null);
  const shownStep = useRef<Step>(step);
  const titleId = useId();

  // Escape and ✕ never drop what the trader typed without asking.
  const dismiss = () => {
    if (isDraftTouched(opening, draft) && !window.confirm(t('wizard.discardConfirm'))) return;
    onClose();
  };

  useModalFocus(true, drawer, dismiss);

  // A new step takes the keyboard to its first field, so Enter on "Next" can never fall
  // through to "Save trade" on the button that replaced it.
  useEffect(() => {
    if (shownStep.current === step) return;
    shownStep.current = step;
    stepBody.current?.querySelector<HTMLElement>('input, select, textarea')?.focus();
  }, [step]);

  useEffect(() => {
    if (error.field) drawer.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
  }, [error]);

  const change = (changes: Partial<TradeDraft>) => setDraft((current) => ({ ...current, ...changes }));
  const refuse = (problem: DraftProblem) =>
    setError({
      text: t(`wizard.errors.${problem.code}`, { defaultValue: problem.code }),
      field: problemField(problem, draft.chart_links),
    });
  const basicsProblem = (): DraftProblem | undefined => {
    const code = validateBasics(draft);
    return code ? { code } : undefined;
  };
  const linksProblem = (): DraftProblem | undefined => {
    const code = validateLinks(draft);
    return code ? { code } : undefined;
  };

  const next = () => {
    const problem = step === 1 ? basicsProblem() : legsProblem(draft);
    if (problem) {
      refuse(problem);
      return;
    }
    setError({ text: '' });
    setStep((current) => (current < 3 ? ((current + 1) as Step) : current));
  };

  const back = () => {
    setError({ text: '' });
    setStep((current) => (current > 1 ? ((current - 1) as Step) : current));
  };

  const save = async () => {
    if (!isOnline) return;
    const problem = linksProblem() ?? legsProblem(draft) ?? basicsProblem();
    if (problem) {
      refuse(problem);
      return;
    }
    setSaving(true);
    setError({ text: '' });
    try {
      await createTrade(buildTradeCreateRequest(draft));
      showToast(t('wizard.success'), 'success');
      onCreated?.();
      onClose();
    } catch (failure) {
      const legLabel = (index: number) => {
        const leg = draft.legs[index];
        return leg && `${t(`wizard.legType.${leg.leg_type}`)} #${index + 1}`;
      };
      setError({
        text: serviceErrorText(failure, t, t('wizard.errorUnknown'), legLabel),
        field: serviceErrorField(failure),
      });
      showToast(t('wizard.error'), 'error');
    } finally {
      setSaving(false);
    }
  };

  return (
    // A click on the backdrop does nothing: a half-typed trade is never lost by a stray click.
    <div className="fixed inset-0 z-40 bg-black/25">
      <div
        ref={drawer}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="notion-sidebar fixed inset-y-0 right-0 flex w-[420px] max-w-full flex-col border-l border-glass-border shadow-2xl"
      >
        <header className="flex items-start justify-between gap-3 px-5 pt-4 pb-3">
          <div>
            <h2 id={titleId} className="text-base font-semibold text-text-primary">
              {t('wizard.title')}
            </h2>
            <p className="text-xs text-text-secondary">
              {t('wizard.step', { current: step, total: STEPS.length })} — {t(`wizard.steps.${step}`)}
            </p>
          </div>
          <button
            type="button"
            aria-label={t('wizard.close')}
            className="rounded-[var(--radius-control)] px-2 py-1 text-text-secondary hover:bg-surface-hover hover:text-text-primary"
            onClick={dismiss}
          >
            ✕
          </button>
        </header>
        <div className="flex gap-1 px-5" aria-hidden="true">
          {STEPS.map((segment) => (
            <span
              key={segment}
              className={classNames('h-0.5 flex-1', segment <= step ? 'bg-text-primary' : 'bg-glass-border')}
            />
          ))}
        </div>
        <div ref={stepBody} className="flex-1 overflow-y-auto px-5 py-4">
          <FieldErrorContext.Provider value={error.field ? { field: error.field, messageId: errorId } : undefined}>
            {step === 1 && <WizardBasicsStep draft={draft} onChange={change} />}
            {step === 2 && <WizardLegsStep draft={draft} onChange={change} />}
            {step === 3 && <WizardJournalStep draft={draft} catalogs={catalogs} onChange={change} />}
          </FieldErrorContext.Provider>
          {error.text && (
            <ErrorAlert id={errorId} className="mt-3">
              {error.text}
            </ErrorAlert>
          )}
        </div>
        <footer className="flex justify-end gap-2 border-t border-glass-border px-5 py-3">
          {step > 1 && (
            <button type="button" className="btn-secondary" onClick={back}>
              {t('wizard.back')}
            </button>
          )}
          {step < 3 ? (
            <button type="button" className="btn-primary" disabled={!isOnline} onClick={next}>
              {t('wizard.next')}
            </button>
          ) : (
            <button type="button" className="btn-primary" disabled={saving || !isOnline} onClick={() => void save()}>
              {t('wizard.save')}
            </button>
          )}
        </footer>
      </div>
    </div>
  );
}
