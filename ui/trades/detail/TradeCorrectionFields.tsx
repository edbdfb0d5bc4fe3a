import { useTranslation } from 'react-i18next';
import { ChartLinksEditor } from '../ChartLinksEditor';
import { withMarket, type CorrectionForm } from './tradeCorrection';
import { TiedTextField } from '../WizardField';
import {
  EmotionStrategyFields,
  FollowedPlanField,
  MarginField,
  MarketChoice,
  SideField,
  TagChoice,
  type JournalCatalogs,
} from '../TradeChoices';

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
        <TiedTextField
          label={t('wizard.fields.symbol')}
          field="symbol"
          value={form.symbol}
          onChange={(symbol) => set({ symbol })}
        />
        <SideField market={form.market_type} value={form.side} onChange={(side) => set({ side })} />
        <TiedTextField
          label={t('wizard.fields.exchange')}
          field="exchange"
          value={form.exchange}
          onChange={(exchange) => set({ exchange })}
        />
        <TiedTextField
          label={t('wizard.fields.contractSize')}
          field="contract_size"
          decimal
          value={form.contract_size}
          onChange={(contract_size) => set({ contract_size })}
        />
        {form.market_type === 'futures' && (
          <>
            <TiedTextField
              label={t('wizard.fields.leverage')}
              field="leverage"
              decimal
              value={form.leverage}
              onChange={(leverage) => set({ leverage })}
            />
            <MarginField value={form.margin_type} onChange={(margin_type) => set({ margin_type })} />
          </>
        )}
      </div>
    </fieldset>
  );
}

/** The title, emotion, strategy, tags, plan flag, notes and links of a trade under correction. */
export function JournalFields({ form, onChange, catalogs }: FieldsProps & { catalogs: JournalCatalogs }) {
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
