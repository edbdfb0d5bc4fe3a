import { useTranslation } from 'react-i18next';
import { SIDES, type TradeDraft } from '../draft';
import { MarketChoice, SideField } from '../TradeChoices';
import { TiedInput } from '../../shared/fieldError';
import { WizardField } from '../WizardField';

type StepProps = {
  draft: TradeDraft;
  onChange: (changes: Partial<TradeDraft>) => void;
};

export function WizardBasicsStep({ draft, onChange }: StepProps) {
  const { t } = useTranslation();
  return (
    <div className="space-y-4">
      {/* Choosing a market, even the current one, starts its side afresh. */}
      <MarketChoice
        value={draft.market_type}
        onChoose={(market) => onChange({ market_type: market, side: SIDES[market][0] })}
      />
      <WizardField label={t('wizard.fields.symbol')}>
        <TiedInput
          field="symbol"
          className="input-field"
          value={draft.symbol}
          onChange={(event) => onChange({ symbol: event.target.value })}
        />
      </WizardField>
      <SideField market={draft.market_type} value={draft.side} onChange={(side) => onChange({ side })} />
      <WizardField label={t('wizard.fields.exchange')}>
        <TiedInput
          field="exchange"
          className="input-field"
          value={draft.exchange}
          onChange={(event) => onChange({ exchange: event.target.value })}
        />
      </WizardField>
    </div>
  );
}
