import { useTranslation } from 'react-i18next';
import { chartLinkField, TiedInput } from '../shared/fieldError';
import { MAX_CHART_LINKS } from './draft';

type ChartLinksEditorProps = {
  links: readonly string[];
  onChange: (links: string[]) => void;
  /** The wizard's guidance: how many links are filled of how many, a hint, and a placeholder while there are none. */
  guided?: boolean;
};

/** A trade's chart links as a list of fields, each removable, with a button to add one up to the limit. */
export function ChartLinksEditor({ links, onChange, guided = false }: ChartLinksEditorProps) {
  const { t } = useTranslation();
  const filled = links.filter((link) => link.trim() !== '').length;
  const setLink = (index: number, value: string) => onChange(links.map((link, at) => (at === index ? value : link)));

  return (
    <fieldset className="space-y-2">
      <legend className="flex w-full items-center justify-between text-xs font-medium text-text-secondary">
        <span>{t('wizard.fields.chartLinks')}</span>
        {guided && (
          <span className="font-data">{t('wizard.attachments.count', { count: filled, max: MAX_CHART_LINKS })}</span>
        )}
      </legend>
      {guided && <p className="text-xs text-text-secondary">{t('wizard.attachments.hint')}</p>}
      {guided && links.length === 0 && (
        <p className="rounded-[var(--radius-control)] border border-dashed border-glass-border p-3 text-xs text-text-secondary">
          {t('wizard.attachments.placeholder')}
        </p>
      )}
      {links.map((link, index) => (
        <div key={index} className="flex items-center gap-1.5">
          <TiedInput
            field={chartLinkField(index)}
            className="input-field"
            aria-label={t('wizard.fields.chartLink', { count: index + 1 })}
            placeholder="https://…"
            value={link}
            onChange={(event) => setLink(index, event.target.value)}
          />
          <button type="button" className="chip" onClick={() => onChange(links.filter((_, at) => at !== index))}>
            {t('wizard.removeLeg')}
          </button>
        </div>
      ))}
      {links.length < MAX_CHART_LINKS && (
        <button type="button" className="chip" onClick={() => onChange([...links, ''])}>
          + {t('wizard.addChartLink')}
        </button>
      )}
    </fieldset>
  );
}
