import { useTranslation } from 'react-i18next';
import type { MarketType } from '../api/trades';
import { classNames } from '../shared/classNames';
import { SIDES, type TradeDraft } from './draft';
import { WizardField } from './WizardField';

type StepProps = {
  draft: TradeDraft;
  onChange: (changes: Partial<TradeDraft>) => void;
};

const kMarkets: MarketType[] = ['spot', 'futures'];

export function WizardBasicsStep({ draft, onChange }: StepProps) {
  const { t } = useTranslation();
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-2">
        {kMarkets.map((market) => (
          <button
            key={market}
            type="button"
            aria-pressed={draft.market_type === market}
            className={classNames('chip justify-center', draft.market_type === market && 'chip-active')}
            // Choosing a market, even the current one, starts its side afresh.
            onClick={() => onChange({ market_type: market, side: SIDES[market][0] })}
          >
            {t(`wizard.marketType.${market}`)}
          </button>
        ))}
      </div>
      <WizardField label={t('wizard.fields.symbol')}>
        <input
          className="input-field"
          value={draft.symbol}
          onChange={(event) => onChange({ symbol: event.target.value })}
        />
      </WizardField>
      <WizardField label={t('wizard.fields.side')}>
        <select className="input-field" value={draft.side} onChange={(event) => onChange({ side: event.target.value })}>
          {SIDES[draft.market_type].map((side) => (
            <option key={side} value={side}>
              {side}
            </option>
          ))}
        </select>
      </WizardField>
      <WizardField label={t('wizard.fields.exchange')}>
        <input
          className="input-field"
          value={draft.exchange}
          onChange={(event) => onChange({ exchange: event.target.value })}
        />
      </WizardField>
    </div>
  );
}
