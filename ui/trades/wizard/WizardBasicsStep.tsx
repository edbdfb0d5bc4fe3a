import { useTranslation } from 'react-i18next';
import { SIDES, type TradeDraft } from '../draft';
import { MarketChoice, SideField } from '../TradeChoices';
import { TiedTextField } from '../WizardField';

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
      <TiedTextField
        label={t('wizard.fields.symbol')}
        field="symbol"
        value={draft.symbol}
        onChange={(symbol) => onChange({ symbol })}
      />
      <SideField market={draft.market_type} value={draft.side} onChange={(side) => onChange({ side })} />
      <TiedTextField
        label={t('wizard.fields.exchange')}
        field="exchange"
        value={draft.exchange}
        onChange={(exchange) => onChange({ exchange })}
      />
    </div>
  );
}
