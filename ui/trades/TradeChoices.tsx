import { useTranslation } from 'react-i18next';
import { useFieldErrorProps } from '../shared/fieldError';
import type { Emotion, Strategy, Tag } from '../api/catalogs';
import type { MarginType, MarketType } from '../api/trades';
import { classNames } from '../shared/classNames';
import { MISSING_VALUE } from '../shared/missing';
import { SIDES } from './draft';
import { WizardField } from './WizardField';

/** The catalogs a trade's journal choices offer. */
export type JournalCatalogs = { emotions: Emotion[]; strategies: Strategy[]; tags: Tag[] };

/** The catalogs before they are in, or when they cannot be loaded. */
export const NO_CATALOGS: JournalCatalogs = { emotions: [], strategies: [], tags: [] };

const MARKETS: MarketType[] = ['spot', 'futures'];
const MARGIN_TYPES: MarginType[] = ['cross', 'isolated'];

/** Spot or futures, as two pressed-or-not buttons. */
export function MarketChoice({ value, onChoose }: { value: MarketType; onChoose: (market: MarketType) => void }) {
  const { t } = useTranslation();
  return (
    <div className="grid grid-cols-2 gap-2">
      {MARKETS.map((market) => (
        <button
          key={market}
          type="button"
          aria-pressed={value === market}
          className={classNames('chip justify-center', value === market && 'chip-active')}
          onClick={() => onChoose(market)}
        >
          {t(`wizard.marketType.${market}`)}
        </button>
      ))}
    </div>
  );
}

/** The sides of `market`. */
export function SideField({
  market,
  value,
  onChange,
}: {
  market: MarketType;
  value: string;
  onChange: (side: string) => void;
}) {
  const { t } = useTranslation();
  const fieldError = useFieldErrorProps('side');
  return (
    <WizardField label={t('wizard.fields.side')}>
      <select className="input-field" value={value} onChange={(event) => onChange(event.target.value)} {...fieldError}>
        {SIDES[market].map((side) => (
          <option key={side} value={side}>
            {side}
          </option>
        ))}
      </select>
    </WizardField>
  );
}

export function MarginField({ value, onChange }: { value: MarginType; onChange: (margin: MarginType) => void }) {
  const { t } = useTranslation();
  return (
    <WizardField label={t('wizard.fields.marginType')}>
      <select className="input-field" value={value} onChange={(event) => onChange(event.target.value as MarginType)}>
        {MARGIN_TYPES.map((margin) => (
          <option key={margin} value={margin}>
            {margin}
          </option>
        ))}
      </select>
    </WizardField>
  );
}

/** The catalog's tags as pressed-or-not buttons; nothing when the catalog has none. */
export function TagChoice({
  tags,
  chosen,
  onChange,
}: {
  tags: Tag[];
  chosen: string[];
  onChange: (ids: string[]) => void;
}) {
  const { t } = useTranslation();
  if (tags.length === 0) return null;
  const toggle = (id: string) => onChange(chosen.includes(id) ? chosen.filter((tag) => tag !== id) : [...chosen, id]);
  return (
    <fieldset>
      <legend className="mb-1.5 text-xs font-medium text-text-secondary">{t('wizard.fields.tags')}</legend>
      <div className="flex flex-wrap gap-1.5">
        {tags.map((tag) => {
          const on = chosen.includes(tag.id);
          return (
            <button
              key={tag.id}
              type="button"
              aria-pressed={on}
              className={classNames('chip', on && 'chip-active')}
              onClick={() => toggle(tag.id)}
            >
              {tag.name}
            </button>
          );
        })}
      </div>
    </fieldset>
  );
}

/** The trade's plan flag. */
export function FollowedPlanField({ value, onChange }: { value: boolean; onChange: (followed: boolean) => void }) {
  const { t } = useTranslation();
  return (
    <label className="flex items-center gap-2 text-sm text-text-primary">
      <input type="checkbox" checked={value} onChange={(event) => onChange(event.target.checked)} />
      {t('wizard.fields.followedPlan')}
    </label>
  );
}

type FeelingProps = {
  emotions: Emotion[];
  strategies: Strategy[];
  emotionId: string;
  strategyId: string;
  onChange: (changes: { emotion_id?: string; strategy_id?: string }) => void;
};

/** The trade's emotion and strategy, side by side; each may be none. */
export function EmotionStrategyFields({ emotions, strategies, emotionId, strategyId, onChange }: FeelingProps) {
  const { t } = useTranslation();
  return (
    <div className="grid grid-cols-2 gap-2">
      <WizardField label={t('wizard.fields.emotion')}>
        <CatalogSelect items={emotions} value={emotionId} onChange={(emotion_id) => onChange({ emotion_id })} />
      </WizardField>
      <WizardField label={t('wizard.fields.strategy')}>
        <CatalogSelect items={strategies} value={strategyId} onChange={(strategy_id) => onChange({ strategy_id })} />
      </WizardField>
    </div>
  );
}

/** A choice from a catalog, or none. */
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
