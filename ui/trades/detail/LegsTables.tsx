import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import type { LegType, TradeLeg } from '../../api/trades';
import { useShownDateTime } from '../../frame/TimeZoneContext';
import { legField, TiedInput } from '../../shared/fieldError';
import { MISSING_VALUE } from '../../shared/missing';
import { AddLegButtons } from '../AddLegButtons';
import { LegTimeInput } from '../LegTimeInput';
import type { CorrectedLeg } from './tradeCorrection';
import type { LegEdit } from './tradePatch';

function levelText(value: string | number | null | undefined): string {
  return value == null || value === '' ? MISSING_VALUE : String(value);
}

/** How the panel names a leg: its type and position among all legs, as the wizard does ("Entry #1"). */
export function legLabelOf(t: TFunction, legs: readonly { leg_type: LegType }[], index: number): string | undefined {
  const leg = legs[index];
  return leg && `${t(`wizard.legType.${leg.leg_type}`)} #${index + 1}`;
}

type LegColumn = 'price' | 'quantity' | 'planned_sl' | 'planned_tp' | 'fees';

function useLegColumns(): [LegColumn, string][] {
  const { t } = useTranslation();
  return [
    ['price', t('journal.legPrice')],
    ['quantity', t('journal.legQty')],
    ['planned_sl', t('journal.legSl')],
    ['planned_tp', t('journal.legTp')],
    ['fees', t('journal.legFees')],
  ];
}

function LegsHead({ columns }: { columns: [LegColumn, string][] }) {
  const { t } = useTranslation();
  return (
    <thead className="text-text-secondary">
      <tr>
        <th className="py-1 pr-2 font-medium">{t('journal.legType')}</th>
        {columns.map(([key, label]) => (
          <th key={key} className="py-1 pr-2 font-medium">
            {label}
          </th>
        ))}
      </tr>
    </thead>
  );
}

/** The stored legs, each with its time on the account's clock. */
export function StoredLegsTable({ legs }: { legs: TradeLeg[] }) {
  const { t } = useTranslation();
  const shownDateTime = useShownDateTime();
  const columns = useLegColumns();
  return (
    <table className="w-full text-left text-xs">
      <LegsHead columns={columns} />
      {legs.map((leg, index) => (
        <tbody key={leg.id} className="font-data">
          <tr className="border-t border-glass-border">
            <th scope="row" className="py-1 pr-2 text-left font-normal">
              {legLabelOf(t, legs, index)}
            </th>
            {columns.map(([key]) => (
              <td key={key} className="py-1 pr-2">
                {levelText(leg[key])}
              </td>
            ))}
          </tr>
          <tr>
            <td />
            <td colSpan={columns.length} className="pb-1.5 pr-2 text-text-secondary">
              {t('journal.legTime', { leg: legLabelOf(t, legs, index) })}:{' '}
              <time dateTime={leg.executed_at}>{shownDateTime(leg.executed_at)}</time>
            </td>
          </tr>
        </tbody>
      ))}
    </table>
  );
}

type EditedLegsTableProps = {
  legs: CorrectedLeg[];
  onEdit: (leg: CorrectedLeg, key: keyof LegEdit, value: string) => void;
  onRemove: (leg: CorrectedLeg) => void;
  onAdd: (legType: LegType) => void;
};

/** The legs under correction: every figure and time editable, legs removable while more than one is left. */
export function EditedLegsTable({ legs, onEdit, onRemove, onAdd }: EditedLegsTableProps) {
  const { t } = useTranslation();
  const columns = useLegColumns();
  return (
    <div className="space-y-2">
      <table className="w-full text-left text-xs">
        <LegsHead columns={columns} />
        {legs.map((leg, index) => (
          <EditedLegRows
            key={leg.stored ? leg.stored.id : `new-${leg.added}`}
            leg={leg}
            label={legLabelOf(t, legs, index) ?? ''}
            index={index}
            columns={columns}
            removable={legs.length > 1}
            onEdit={(key, value) => onEdit(leg, key, value)}
            onRemove={() => onRemove(leg)}
          />
        ))}
      </table>
      <AddLegButtons onAdd={onAdd} />
    </div>
  );
}

type EditedLegRowsProps = {
  leg: CorrectedLeg;
  label: string;
  /** Its place among the corrected legs, by which the panel's messages name its fields. */
  index: number;
  columns: [LegColumn, string][];
  removable: boolean;
  onEdit: (key: keyof LegEdit, value: string) => void;
  onRemove: () => void;
};

/** A leg's figures under correction, and a second row with its time and its Remove button. Exits have no planned levels. */
function EditedLegRows({ leg, label, index, columns, removable, onEdit, onRemove }: EditedLegRowsProps) {
  const { t } = useTranslation();
  const planned = (key: LegColumn) => key === 'planned_sl' || key === 'planned_tp';
  return (
    <tbody className="font-data">
      <tr className="border-t border-glass-border">
        <th scope="row" className="py-1 pr-2 text-left font-normal">
          {label}
        </th>
        {columns.map(([key, columnLabel]) => (
          <td key={key} className="py-1 pr-2">
            {planned(key) && leg.leg_type === 'exit' ? (
              MISSING_VALUE
            ) : (
              <TiedInput
                field={legField(index, key)}
                className="input-field px-1.5 py-1 text-xs"
                aria-label={`${label}: ${columnLabel}`}
                placeholder={planned(key) ? MISSING_VALUE : undefined}
                inputMode="decimal"
                value={leg.edit[key]}
                onChange={(event) => onEdit(key, event.target.value)}
              />
            )}
          </td>
        ))}
      </tr>
      <tr>
        <td />
        <td colSpan={columns.length} className="pb-2 pr-2">
          <div className="flex items-center gap-2">
            <LegTimeInput
              field={legField(index, 'executed_at')}
              label={t('journal.legTime', { leg: label })}
              value={leg.edit.executed_at}
              onChange={(value) => onEdit('executed_at', value)}
            />
            {removable && (
              <button
                type="button"
                className="shrink-0 text-xs text-loss"
                aria-label={`${t('wizard.removeLeg')}: ${label}`}
                onClick={onRemove}
              >
                {t('wizard.removeLeg')}
              </button>
            )}
          </div>
        </td>
      </tr>
    </tbody>
  );
}
