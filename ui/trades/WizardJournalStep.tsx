import { useTranslation } from 'react-i18next';
import type { Emotion, Strategy, Tag } from '../api/catalogs';
import { classNames } from '../shared/classNames';
import { MISSING_VALUE } from '../shared/missing';
import { MAX_CHART_LINKS, type TradeDraft } from './draft';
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

  const toggleTag = (id: string) =>
    onChange({
      tag_ids: draft.tag_ids.includes(id) ? draft.tag_ids.filter((tag) => tag !== id) : [...draft.tag_ids, id],
    });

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
      <div className="grid grid-cols-2 gap-2">
        <WizardField label={t('wizard.fields.emotion')}>
          <CatalogSelect
            items={catalogs.emotions}
            value={draft.emotion_id}
            onChange={(emotion_id) => onChange({ emotion_id })}
          />
        </WizardField>
        <WizardField label={t('wizard.fields.strategy')}>
          <CatalogSelect
            items={catalogs.strategies}
            value={draft.strategy_id}
            onChange={(strategy_id) => onChange({ strategy_id })}
          />
        </WizardField>
      </div>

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
              <input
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

      <label className="flex items-center gap-2 text-sm text-text-primary">
        <input
          type="checkbox"
          checked={draft.followed_plan}
          onChange={(event) => onChange({ followed_plan: event.target.checked })}
        />
        {t('wizard.fields.followedPlan')}
      </label>

      {catalogs.tags.length > 0 && (
        <fieldset>
          <legend className="mb-1.5 text-xs font-medium text-text-secondary">{t('wizard.fields.tags')}</legend>
          <div className="flex flex-wrap gap-1.5">
            {catalogs.tags.map((tag) => {
              const chosen = draft.tag_ids.includes(tag.id);
              return (
                <button
                  key={tag.id}
                  type="button"
                  aria-pressed={chosen}
                  className={classNames('chip', chosen && 'chip-active')}
                  onClick={() => toggleTag(tag.id)}
                >
                  {tag.name}
                </button>
              );
            })}
          </div>
        </fieldset>
      )}
    </div>
  );
}

function CatalogSelect({
  items,
  value,
  onChange,
}: {
  items: { id: string; name: string }[];
  value: string;
  onChange: (id: string) => void;
}) {
  return (
    <select className="input-field" value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">{MISSING_VALUE}</option>
      {items.map((item) => (
        <option key={item.id} value={item.id}>
          {item.name}
        </option>
      ))}
    </select>
  );
}
