import { useTranslation } from 'react-i18next';
import { ChartLinksEditor } from '../ChartLinksEditor';
import type { TradeDraft } from '../draft';
import { EmotionStrategyFields, FollowedPlanField, TagChoice, type JournalCatalogs } from '../TradeChoices';
import { WizardField } from '../WizardField';

type StepProps = {
  draft: TradeDraft;
  catalogs: JournalCatalogs;
  onChange: (changes: Partial<TradeDraft>) => void;
};

export function WizardJournalStep({ draft, catalogs, onChange }: StepProps) {
  const { t } = useTranslation();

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

      <ChartLinksEditor links={draft.chart_links} onChange={(chart_links) => onChange({ chart_links })} guided />

      <FollowedPlanField value={draft.followed_plan} onChange={(followed_plan) => onChange({ followed_plan })} />

      <TagChoice tags={catalogs.tags} chosen={draft.tag_ids} onChange={(tag_ids) => onChange({ tag_ids })} />
    </div>
  );
}
