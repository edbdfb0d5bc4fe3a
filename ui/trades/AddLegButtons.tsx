import { useTranslation } from 'react-i18next';
import type { LegType } from '../api/trades';

export const LEG_TYPES: readonly LegType[] = ['entry', 'exit'];

/** "+ Add entry" and "+ Add exit", as the wizard and the correction offer them. */
export function AddLegButtons({ onAdd }: { onAdd: (legType: LegType) => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex gap-2">
      {LEG_TYPES.map((legType) => (
        <button key={legType} type="button" className="chip" onClick={() => onAdd(legType)}>
          + {t(legType === 'entry' ? 'wizard.addEntry' : 'wizard.addExit')}
        </button>
      ))}
    </div>
  );
}
