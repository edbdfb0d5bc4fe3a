import { useTranslation } from 'react-i18next';
import { TiedInput } from '../../shared/fieldError';
import type { Emotion, Strategy, Tag } from '../../api/catalogs';
import { ChartLinksEditor } from '../ChartLinksEditor';
import { withMarket, type CorrectionForm } from './tradeCorrection';
import { WizardField } from '../WizardField';
import {
  EmotionStrategyFields,
  FollowedPlanField,
  MarginField,
  MarketChoice,
  SideField,
  TagChoice,
} from '../TradeChoices';

export type CorrectionCatalogs = { emotions: Emotion[]; strategies: Strategy[]; tags: Tag[] };

type FieldsProps = {
  form: CorrectionForm;
  onChange: (form: CorrectionForm) => void;
};

/** The market, side, instrument and futures settings of a trade under correction. */
export function InstrumentFields({ form, onChange }: FieldsProps) {
  const { t } = useTranslation();
  const set = (changes: Partial<CorrectionForm>) => onChange({ ...form, ...changes });
  return (
    <fieldset className="space-y-2">
      <legend className="mb-1.5 text-xs font-medium text-text-secondary">{t('wizard.steps.1')}</legend>
      <MarketChoice value={form.market_type} onChoose={(market) => onChange(withMarket(form, market))} />
      <div className="grid grid-cols-2 gap-2">
        <WizardField label={t('wizard.fields.symbol')}>
          <TiedInput
            field="symbol"
            className="input-field"
            value={form.symbol}
            onChange={(event) => set({ symbol: event.target.value })}
          />
        </WizardField>
        <SideField market={form.market_type} value={form.side} onChange={(side) => set({ side })} />
        <WizardField label={t('wizard.fields.exchange')}>
          <TiedInput
            field="exchange"
            className="input-field"
            value={form.exchange}
            onChange={(event) => set({ exchange: event.target.value })}
          />
        </WizardField>
        <WizardField label={t('wizard.fields.contractSize')}>
          <TiedInput
            field="contract_size"
            className="input-field font-data"
            inputMode="decimal"
            value={form.contract_size}
            onChange={(event) => set({ contract_size: event.target.value })}
          />
        </WizardField>
        {form.market_type === 'futures' && (
          <>
            <WizardField label={t('wizard.fields.leverage')}>
              <TiedInput
                field="leverage"
                className="input-field font-data"
                inputMode="decimal"
                value={form.leverage}
                onChange={(event) => set({ leverage: event.target.value })}
              />
            </WizardField>
            <MarginField value={form.margin_type} onChange={(margin_type) => set({ margin_type })} />
          </>
        )}
      </div>
    </fieldset>
  );
}

/** The title, emotion, strategy, tags, plan flag, notes and links of a trade under correction. */
export function JournalFields({ form, onChange, catalogs }: FieldsProps & { catalogs: CorrectionCatalogs }) {
  const { t } = useTranslation();
  const set = (changes: Partial<CorrectionForm>) => onChange({ ...form, ...changes });
  return (
    <div className="space-y-2">
      <input
        className="input-field"
        aria-label={t('wizard.fields.title')}
        placeholder={t('wizard.fields.title')}
        value={form.title}
        onChange={(event) => set({ title: event.target.value })}
      />
      <EmotionStrategyFields
        emotions={catalogs.emotions}
        strategies={catalogs.strategies}
        emotionId={form.emotion_id}
        strategyId={form.strategy_id}
        onChange={set}
      />
      <TagChoice tags={catalogs.tags} chosen={form.tag_ids} onChange={(tag_ids) => set({ tag_ids })} />
      <FollowedPlanField value={form.followed_plan} onChange={(followed_plan) => set({ followed_plan })} />
      <textarea
        className="input-field"
        rows={4}
        aria-label={t('trades.journal')}
        value={form.journal}
        onChange={(event) => set({ journal: event.target.value })}
      />
      <ChartLinksEditor links={form.links} onChange={(links) => set({ links })} />
    </div>
  );
}
