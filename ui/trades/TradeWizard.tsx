export type TradeWizardProps = {
  open: boolean;
  onClose: () => void;
  onCreated: () => void;
};

/** Stand-in until the entry wizard is built: the frame already hands it its open state. */
export function TradeWizard(_props: TradeWizardProps) {
  return null;
}
