import { useTranslation } from 'react-i18next';
import { chartLinkField, TiedInput } from '../shared/fieldError';
import type { Emotion, Strategy, Tag } from '../api/catalogs';
import { MAX_CHART_LINKS, type TradeDraft } from './draft';
import { EmotionStrategyFields, FollowedPlanField, TagChoice } from './TradeChoices';
import { WizardField } from './WizardField';

export type WizardCatalogs = {
  emotions: Emotion[];
  strategies: Strategy[];
  tags: Tag[];
};

type StepProps = {
  draft: TradeDraft;
  catalogs: WizardCatalogs;
  onChange: (changes: Partial<TradeDraft>) => void;
};

export function WizardJournalStep({ draft, catalogs, onChange }: StepProps) {
  const { t } = useTranslation();
  const links = draft.chart_links;
  const filled = links.filter((link) => link.trim() !== '').length;

  return (
    <div className="space-y-4">
      <WizardField label={t('wizard.fields.title')}>
        <input
          className="input-field"
          value={draft.title}
          onChange={(event) => onChange({ title: event.target.value })}
        />
      </WizardField>
      <WizardField label={t('wizard.fields.journal')}>
        <textarea
          className="input-field min-h-[100px] resize-y"
          value={draft.journal}
          onChange={(event) => onChange({ journal: event.target.value })}
        />
      </WizardField>
      <EmotionStrategyFields
        emotions={catalogs.emotions}
        strategies={catalogs.strategies}
        emotionId={draft.emotion_id}
        strategyId={draft.strategy_id}
        onChange={onChange}
      />

      <fieldset className="space-y-2">
        <legend className="flex w-full items-center justify-between text-xs font-medium text-text-secondary">
          <span>{t('wizard.fields.chartLinks')}</span>
          <span className="font-data">{t('wizard.attachments.count', { count: filled, max: MAX_CHART_LINKS })}</span>
        </legend>
        <p className="text-xs text-text-secondary">{t('wizard.attachments.hint')}</p>
        {links.length === 0 ? (
          <p className="rounded-[var(--radius-control)] border border-dashed border-glass-border p-3 text-xs text-text-secondary">
            {t('wizard.attachments.placeholder')}
          </p>
        ) : (
          links.map((link, index) => (
            <div key={index} className="flex items-center gap-1.5">
              <TiedInput
                field={chartLinkField(index)}
                className="input-field"
                aria-label={t('wizard.fields.chartLink', { count: index + 1 })}
                placeholder="https://…"
                value={link}
                onChange={(event) =>
                  onChange({ chart_links: links.map((item, at) => (at === index ? event.target.value : item)) })
                }
              />
              <button
                type="button"
                className="chip"
                onClick={() => onChange({ chart_links: links.filter((_, at) => at !== index) })}
              >
                {t('wizard.removeLeg')}
              </button>
            </div>
          ))
        )}
        {links.length < MAX_CHART_LINKS && (
          <button type="button" className="chip" onClick={() => onChange({ chart_links: [...links, ''] })}>
            + {t('wizard.addChartLink')}
          </button>
        )}
      </fieldset>

      <FollowedPlanField value={draft.followed_plan} onChange={(followed_plan) => onChange({ followed_plan })} />

      <TagChoice tags={catalogs.tags} chosen={draft.tag_ids} onChange={(tag_ids) => onChange({ tag_ids })} />
    </div>
  );
}
