import type { Ref } from 'react';
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import type { Emotion } from '../../api/catalogs';
import type { Trade } from '../../api/trades';
import { classNames } from '../../shared/classNames';
import { TiedInput } from '../../shared/fieldError';
import { TiedTextField, WizardField } from '../WizardField';
import { estimateOf, outcomeHintKey, type CloseForm, type CloseFormAction, type Estimate } from './closeForm';
import type { CloseOutcome } from './closeTrade';

const ESTIMATE_CLASS: Record<Estimate, string> = {
  win: 'text-profit',
  loss: 'text-loss',
  breakeven: 'text-text-secondary',
};

const OUTCOMES: CloseOutcome[] = ['tp', 'sl', 'manual'];

type CloseTradeFieldsProps = {
  trade: Trade;
  form: CloseForm;
  onStep: (action: CloseFormAction) => void;
  emotions: Emotion[];
  /** The exit price's input, which takes the keyboard once the trade is loaded. */
  priceField: Ref<HTMLInputElement>;
};

/** The exit leg and the reflection on the trade, as the close dialog asks for them. */
export function CloseTradeFields({ trade, form, onStep, emotions, priceField }: CloseTradeFieldsProps) {
  const { t } = useTranslation();
  const priceId = useId();
  const estimate = estimateOf(trade, form);
  const hintKey = outcomeHintKey(form);
  return (
    <>
      <fieldset>
        <legend className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.closeOutcome')}</legend>
        <div className="grid grid-cols-3 gap-2">
          {OUTCOMES.map((item) => (
            <button
              key={item}
              type="button"
              aria-pressed={form.outcome === item}
              className={classNames('chip justify-center', form.outcome === item && 'chip-active')}
              onClick={() => onStep({ type: 'choose', outcome: item })}
            >
              {t(`trades.outcome.${item}`)}
            </button>
          ))}
        </div>
        {hintKey && <p className="mt-1.5 text-xs text-text-secondary">{t(hintKey)}</p>}
      </fieldset>
      <div>
        <div className="mb-1 flex items-center justify-between text-xs font-medium">
          <label htmlFor={priceId} className="text-text-secondary">
            {t('trades.closePrice')}
          </label>
          {estimate && <span className={ESTIMATE_CLASS[estimate]}>{t(`trades.result.${estimate}`)}</span>}
        </div>
        <TiedInput
          field="price"
          id={priceId}
          ref={priceField}
          className="input-field font-data"
          inputMode="decimal"
          required
          value={form.exitPrice}
          onChange={(event) => onStep({ type: 'type', field: 'exitPrice', value: event.target.value })}
        />
      </div>
      <TiedTextField
        label={t('trades.closeQuantity')}
        field="quantity"
        decimal
        required
        value={form.quantity}
        onChange={(value) => onStep({ type: 'type', field: 'quantity', value })}
      />
      <TiedTextField
        label={t('trades.closeFees')}
        field="fees"
        decimal
        value={form.fees}
        onChange={(value) => onStep({ type: 'type', field: 'fees', value })}
      />
      <WizardField label={t('trades.closeTime')}>
        <TiedInput
          field="executed_at"
          type="datetime-local"
          className="input-field font-data"
          required
          value={form.executedAt}
          onChange={(event) => onStep({ type: 'type', field: 'executedAt', value: event.target.value })}
        />
      </WizardField>
      <WizardField label={t('trades.closeReflection')}>
        <textarea
          className="input-field"
          rows={3}
          placeholder={t('trades.closeReflectionPlaceholder')}
          value={form.reflection}
          onChange={(event) => onStep({ type: 'type', field: 'reflection', value: event.target.value })}
        />
      </WizardField>
      <WizardField label={t('wizard.fields.emotion')}>
        <select
          className="input-field"
          value={form.emotionId}
          onChange={(event) => onStep({ type: 'type', field: 'emotionId', value: event.target.value })}
        >
          <option value="">{t('wizard.fields.emotion')}</option>
          {emotions.map((emotion) => (
            <option key={emotion.id} value={emotion.id}>
              {emotion.name}
            </option>
          ))}
        </select>
      </WizardField>
      <label className="flex items-center gap-2 text-sm text-text-primary">
        <input
          type="checkbox"
          checked={form.followedPlan}
          onChange={(event) => onStep({ type: 'followPlan', followed: event.target.checked })}
        />
        {t('trades.followedPlan')}
      </label>
    </>
  );
}
