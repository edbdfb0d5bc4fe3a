import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { LegType } from '../../api/trades';
import { classNames } from '../../shared/classNames';
import { MISSING_VALUE } from '../../shared/missing';
import { typedNumber } from '../../shared/typedNumber';
import { CONTRACT_SIZE_PRESETS, newLegDraft, plannedRewardRisk, type TradeDraft, type TradeLegDraft } from '../draft';
import { AddLegButtons, LEG_TYPES } from '../AddLegButtons';
import { LegTimeInput } from '../LegTimeInput';
import { MarginField } from '../TradeChoices';
import { legField, TiedInput } from '../../shared/fieldError';
import { WizardField } from '../WizardField';

type StepProps = {
  draft: TradeDraft;
  onChange: (changes: Partial<TradeDraft>) => void;
};

/** The number a leverage entry stores: an empty or unreadable one is 0, which the rules refuse. */
function leverageOf(text: string): number {
  return typedNumber(text) ?? 0;
}

export function WizardLegsStep({ draft, onChange }: StepProps) {
  const { t } = useTranslation();
  // The field keeps what is typed ("" while retyping); the draft keeps the number.
  const [leverageText, setLeverageText] = useState(String(draft.futures.leverage));
  const contractSizeId = useId();

  const setLeg = (index: number, changes: Partial<TradeLegDraft>) =>
    onChange({ legs: draft.legs.map((leg, at) => (at === index ? { ...leg, ...changes } : leg)) });

  return (
    <div className="space-y-4">
      <div>
        <label htmlFor={contractSizeId} className="mb-1 block text-xs font-medium text-text-secondary">
          {t('wizard.fields.contractSize')}
        </label>
        <div className="mb-2 flex flex-wrap gap-1.5">
          {CONTRACT_SIZE_PRESETS.map((preset) => (
            <button
              key={preset.value}
              type="button"
              aria-pressed={draft.contract_size === preset.value}
              className={classNames('chip', draft.contract_size === preset.value && 'chip-active')}
              onClick={() => onChange({ contract_size: preset.value })}
            >
              {t(preset.labelKey)}
            </button>
          ))}
        </div>
        <TiedInput
          field="contract_size"
          id={contractSizeId}
          className="input-field font-data"
          inputMode="decimal"
          value={draft.contract_size}
          onChange={(event) => onChange({ contract_size: event.target.value })}
        />
        <p className="mt-1.5 text-xs text-text-secondary">{t('wizard.contractHint')}</p>
      </div>

      {draft.market_type === 'futures' && (
        <div className="grid grid-cols-2 gap-2">
          <WizardField label={t('wizard.fields.leverage')}>
            <TiedInput
              field="leverage"
              className="input-field font-data"
              inputMode="decimal"
              value={leverageText}
              onChange={(event) => {
                setLeverageText(event.target.value);
                onChange({ futures: { ...draft.futures, leverage: leverageOf(event.target.value) } });
              }}
            />
          </WizardField>
          <MarginField
            value={draft.futures.margin_type}
            onChange={(margin_type) => onChange({ futures: { ...draft.futures, margin_type } })}
          />
        </div>
      )}

      {draft.legs.map((leg, index) => (
        <LegPanel
          key={index}
          leg={leg}
          position={index + 1}
          index={index}
          removable={draft.legs.length > 1}
          onChange={(changes) => setLeg(index, changes)}
          onRemove={() => onChange({ legs: draft.legs.filter((_, at) => at !== index) })}
        />
      ))}

      <AddLegButtons onAdd={(legType) => onChange({ legs: [...draft.legs, newLegDraft(legType)] })} />
    </div>
  );
}

type LegPanelProps = {
  leg: TradeLegDraft;
  position: number;
  /** Its place among the legs, by which the wizard's messages name its fields. */
  index: number;
  removable: boolean;
  onChange: (changes: Partial<TradeLegDraft>) => void;
  onRemove: () => void;
};

function LegPanel({ leg, position, index, removable, onChange, onRemove }: LegPanelProps) {
  const { t } = useTranslation();
  const heading = `${t(`wizard.legType.${leg.leg_type}`)} #${position}`;
  const ratio = plannedRewardRisk(leg.price, leg.planned_sl, leg.planned_tp);
  return (
    <fieldset className="space-y-2 rounded-[var(--radius-panel)] border border-glass-border p-3">
      <legend className="sr-only">{heading}</legend>
      <div className="flex items-center justify-between">
        <span aria-hidden="true" className="text-sm font-medium text-text-primary">
          {heading}
        </span>
        {removable && (
          <button type="button" className="text-xs text-loss" onClick={onRemove}>
            {t('wizard.removeLeg')}
          </button>
        )}
      </div>
      <select
        className="input-field"
        aria-label={t('wizard.fields.legType')}
        value={leg.leg_type}
        onChange={(event) => onChange({ leg_type: event.target.value as LegType })}
      >
        {LEG_TYPES.map((legType) => (
          <option key={legType} value={legType}>
            {t(`wizard.legType.${legType}`)}
          </option>
        ))}
      </select>
      <div className="grid grid-cols-2 gap-2">
        <LegInput
          field={legField(index, 'price')}
          label={t('wizard.fields.price')}
          value={leg.price}
          onChange={(price) => onChange({ price })}
        />
        <LegInput
          field={legField(index, 'quantity')}
          label={t('wizard.fields.quantity')}
          value={leg.quantity}
          onChange={(quantity) => onChange({ quantity })}
        />
        {leg.leg_type === 'entry' && (
          <>
            <LegInput
              field={legField(index, 'planned_sl')}
              label={t('wizard.fields.plannedSl')}
              value={leg.planned_sl ?? ''}
              onChange={(planned_sl) => onChange({ planned_sl })}
            />
            <LegInput
              field={legField(index, 'planned_tp')}
              label={t('wizard.fields.plannedTp')}
              value={leg.planned_tp ?? ''}
              onChange={(planned_tp) => onChange({ planned_tp })}
            />
          </>
        )}
      </div>
      {leg.leg_type === 'entry' && leg.price !== '' && (
        <p className="font-data text-xs text-text-secondary">
          {t('wizard.rewardRisk')} {ratio ?? MISSING_VALUE}
        </p>
      )}
      <LegTimeInput
        field={legField(index, 'executed_at')}
        label={t('wizard.fields.executedAt')}
        value={leg.executed_at}
        onChange={(executed_at) => onChange({ executed_at })}
      />
    </fieldset>
  );
}

type LegInputProps = { field: string; label: string; value: string; onChange: (value: string) => void };

function LegInput({ field, label, value, onChange }: LegInputProps) {
  return (
    <TiedInput
      field={field}
      className="input-field font-data"
      inputMode="decimal"
      aria-label={label}
      placeholder={label}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
