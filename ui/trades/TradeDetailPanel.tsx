import type { TFunction } from 'i18next';
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { listCatalog, type Emotion, type Strategy, type Tag } from '../api/catalogs';
import { updateTrade, type LegType, type Trade, type TradeLeg } from '../api/trades';
import { useConnection } from '../frame/ConnectionContext';
import { showToast } from '../frame/toast';
import { useShownDate, useShownDateTime } from '../frame/TimeZoneContext';
import { classNames } from '../shared/classNames';
import { EmptyState } from '../shared/EmptyState';
import { MISSING_VALUE } from '../shared/missing';
import { useLatestLoad } from '../shared/useLatestLoad';
import { formatSignedMoney } from '../shared/money';
import { formatR } from '../shared/rMultiple';
import { FieldErrorContext, legField, TiedInput } from '../shared/fieldError';
import { serviceErrorField, serviceErrorText } from '../shared/serviceErrorText';
import { AddLegButtons } from './AddLegButtons';
import { chartLinkTarget } from './detail/chartLink';
import { problemField } from './draft';
import { LabelChip } from './LabelChip';
import { LegTimeInput } from './LegTimeInput';
import { InstrumentFields, JournalFields, type CorrectionCatalogs } from './detail/TradeCorrectionFields';
import {
  correctedLegs,
  correctionFormOf,
  correctionPatch,
  correctionProblem,
  withNewLeg,
  withoutLeg,
  type CorrectedLeg,
  type CorrectionForm,
} from './detail/tradeCorrection';
import type { LegEdit } from './detail/tradePatch';
import { statusName } from './tradeStatus';
import { ErrorAlert } from '../shared/ErrorAlert';

type TradeDetailPanelProps = {
  /** The trade as `getTrade` returns it, legs included. */
  trade: Trade | null | undefined;
  loading: boolean;
  emotionName?: string;
  emotionColor?: string;
  tagItems?: Tag[];
  /** Called after a successful save; the host reloads the trade. */
  onUpdated?: () => void;
};

const kToneClass = { profit: 'text-profit', loss: 'text-loss', neutral: 'text-text-primary' } as const;

function levelText(value: string | number | null | undefined): string {
  return value == null || value === '' ? MISSING_VALUE : String(value);
}

type Catalogs = CorrectionCatalogs;

const kNoCatalogs: Catalogs = { emotions: [], strategies: [], tags: [] };

/** The catalogs the correction offers; one that fails to load offers nothing, the others still serve. */
function loadCatalogs(): Promise<Catalogs> {
  return Promise.all([
    listCatalog('emotions').catch((): Emotion[] => []),
    listCatalog('strategies').catch((): Strategy[] => []),
    listCatalog('tags').catch((): Tag[] => []),
  ]).then(([emotions, strategies, tags]) => ({ emotions, strategies, tags }));
}

/** How the panel names a leg: its type and position among all legs, as the wizard does ("Entry #1"). */
function legLabelOf(t: TFunction, legs: readonly { leg_type: LegType }[], index: number): string | undefined {
  const leg = legs[index];
  return leg && `${t(`wizard.legType.${leg.leg_type}`)} #${index + 1}`;
}

/**
 * The correction under way. A reloaded copy of the same trade keeps it; a copy that really differs
 * (changed elsewhere), or another trade, ends it and shows the saved values, and for the same
 * trade says so.
 */
function useCorrection(trade: Trade | null | undefined) {
  const signature = trade ? JSON.stringify(trade) : '';
  const [seen, setSeen] = useState({ id: trade?.id, signature });
  const [editing, setEditing] = useState(false);
  const [changedElsewhere, setChangedElsewhere] = useState(false);
  const [form, setForm] = useState<CorrectionForm | null>(() => (trade ? correctionFormOf(trade) : null));
  // Adjusted while rendering, so a changed trade never shows for a moment beside the old form.
  if (seen.signature !== signature) {
    setSeen({ id: trade?.id, signature });
    setChangedElsewhere(editing && seen.id === trade?.id);
    setEditing(false);
    setForm(trade ? correctionFormOf(trade) : null);
  }
  const start = () => {
    if (!trade || !form) return;
    // Typed texts survive a Cancel; the legs start again from the stored ones.
    const stored = correctionFormOf(trade);
    setForm({ ...form, legs: stored.legs, removed_leg_ids: [], new_legs: [] });
    setChangedElsewhere(false);
    setEditing(true);
  };
  return { editing, setEditing, changedElsewhere, form, setForm, start };
}

/** One trade in full, with corrections of every field the wizard sets. */
export function TradeDetailPanel({
  trade,
  loading,
  emotionName,
  emotionColor,
  tagItems = [],
  onUpdated,
}: TradeDetailPanelProps) {
  const { t } = useTranslation();
  const { isOnline } = useConnection();
  const shownDate = useShownDate();
  const catalogs = useLatestLoad<Catalogs>(loadCatalogs, [], kNoCatalogs).value;
  const { editing, setEditing, changedElsewhere, form, setForm, start } = useCorrection(trade);
  const [saving, setSaving] = useState(false);
  // The message, and the field it refuses when it is one: that field is marked and takes the keyboard.
  const [error, setError] = useState<{ text: string; field?: string }>({ text: '' });
  const errorId = useId();
  const panel = useRef<HTMLDivElement>(null);
  // After a save or Cancel the form's buttons are gone: the keyboard goes back to "Edit".
  const editButton = useRef<HTMLButtonElement>(null);
  const backToEdit = useRef(false);
  useEffect(() => {
    if (editing || !backToEdit.current) return;
    backToEdit.current = false;
    editButton.current?.focus();
  });
  useEffect(() => {
    if (error.field) panel.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
  }, [error]);

  if (loading) return <p className="p-5 text-sm text-text-secondary">{t('common.loading')}</p>;
  if (!trade || !form)
    return <EmptyState title={t('journal.placeholder')} description={t('journal.placeholderHint')} />;

  const legs = trade.legs ?? [];
  const links = trade.chart_links ?? [];
  const pnl = formatSignedMoney(trade.pnl);
  const r = formatR(trade.r_multiple);
  const corrected = correctedLegs(form, legs);
  // While correcting, refusals count the corrected legs; the service counts added legs after the kept ones.
  const keptCount = corrected.filter((leg) => leg.stored).length;
  const legLabel = (index: number, added?: boolean) =>
    legLabelOf(t, editing ? corrected : legs, added ? keptCount + index : index);

  const startEditing = () => {
    setError({ text: '' });
    start();
  };

  const save = async () => {
    if (!isOnline || saving) return;
    const problem = correctionProblem(form, legs);
    if (problem) {
      const message = t(`wizard.errors.${problem.code}`, { defaultValue: problem.code });
      const leg = problem.leg === undefined ? undefined : legLabel(problem.leg);
      setError({
        text: leg === undefined ? message : t('serviceErrors.onLeg', { leg, message }),
        field: problemField(problem, form.links),
      });
      return;
    }
    setSaving(true);
    setError({ text: '' });
    try {
      await updateTrade(trade.id, correctionPatch(trade, form));
      showToast(t('journal.saved'), 'success');
      backToEdit.current = true;
      setEditing(false);
      onUpdated?.();
    } catch (failure) {
      setError({
        text: serviceErrorText(failure, t, t('journal.saveFailed'), legLabel),
        field: serviceErrorField(failure, keptCount),
      });
      showToast(t('journal.saveFailed'), 'error');
    } finally {
      setSaving(false);
    }
  };

  const editLeg = (leg: CorrectedLeg, key: keyof LegEdit, value: string) => {
    if (leg.stored) {
      setForm({ ...form, legs: { ...form.legs, [leg.stored.id]: { ...leg.edit, [key]: value } } });
    } else {
      setForm({
        ...form,
        new_legs: form.new_legs.map((added, at) => (at === leg.added ? { ...added, [key]: value } : added)),
      });
    }
  };

  return (
    <div ref={panel} className="space-y-4 p-5">
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="truncate text-lg font-semibold text-text-primary">{trade.symbol}</h2>
          {trade.title && <p className="text-sm text-text-primary">{trade.title}</p>}
          <p className="text-xs text-text-secondary">{[trade.exchange, trade.market_type, trade.side].join(' · ')}</p>
        </div>
        <div className="flex flex-wrap items-center justify-end gap-1.5">
          {emotionName && <LabelChip label={emotionName} color={emotionColor} />}
          {tagItems.map((tag) => (
            <LabelChip key={tag.id} label={tag.name} color={tag.color} prefix="#" />
          ))}
          {!editing && (
            <button
              ref={editButton}
              type="button"
              className="text-xs font-medium text-accent hover:text-accent-hover disabled:opacity-50"
              disabled={!isOnline}
              onClick={startEditing}
            >
              {t('journal.edit')}
            </button>
          )}
        </div>
      </div>

      {changedElsewhere && (
        <p
          role="status"
          className="rounded-[var(--radius-control)] border border-glass-border p-2 text-xs text-text-primary"
        >
          {t('journal.changedElsewhere')}
        </p>
      )}

      <dl className="grid grid-cols-2 gap-3 text-sm">
        <Figure label={t('trades.pnl')}>
          <span className={classNames('font-data', kToneClass[pnl.tone])}>{pnl.text}</span>
        </Figure>
        <Figure label={t('trades.statusLabel')}>{statusName(t, trade.status)}</Figure>
        <Figure label={t('trades.opened')}>{shownDate(trade.opened_at)}</Figure>
        <Figure label={t('trades.closed')}>{shownDate(trade.closed_at)}</Figure>
        <Figure label={t('tradeFilters.rTitle')}>
          {r ? <span className={classNames('font-data', kToneClass[r.tone])}>{r.text}</span> : MISSING_VALUE}
        </Figure>
      </dl>

      <FieldErrorContext.Provider value={error.field ? { field: error.field, messageId: errorId } : undefined}>
        {editing && <InstrumentFields form={form} onChange={setForm} />}

        {editing ? (
          <section>
            <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.legs')}</h3>
            <EditedLegsTable
              legs={corrected}
              onEdit={editLeg}
              onRemove={(leg) => setForm(withoutLeg(form, leg))}
              onAdd={(legType) => setForm(withNewLeg(form, legType))}
            />
          </section>
        ) : (
          legs.length > 0 && (
            <section>
              <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.legs')}</h3>
              <StoredLegsTable legs={legs} />
            </section>
          )
        )}

        <section>
          <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.journal')}</h3>
          {editing ? (
            <div className="space-y-2">
              <JournalFields form={form} onChange={setForm} catalogs={catalogs} />
              {error.text && <ErrorAlert id={errorId}>{error.text}</ErrorAlert>}
              <div className="flex justify-end gap-2">
                <button
                  type="button"
                  className="btn-secondary"
                  onClick={() => {
                    backToEdit.current = true;
                    setEditing(false);
                  }}
                >
                  {t('wizard.cancel')}
                </button>
                <button
                  type="button"
                  className="btn-primary"
                  disabled={saving || !isOnline}
                  onClick={() => void save()}
                >
                  {saving ? t('common.loading') : t('journal.save')}
                </button>
              </div>
            </div>
          ) : (
            <p className="text-sm whitespace-pre-wrap text-text-primary">{trade.journal || MISSING_VALUE}</p>
          )}
        </section>
      </FieldErrorContext.Provider>

      {!editing && links.length > 0 && (
        <section>
          <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('wizard.fields.chartLinks')}</h3>
          <ul className="space-y-1">
            {links.map((link, index) => (
              <li key={index} className="truncate text-sm" title={link}>
                <ChartLink link={link} />
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}

function Figure({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <dt className="text-xs text-text-secondary">{label}</dt>
      <dd className="text-text-primary">{children}</dd>
    </div>
  );
}

function ChartLink({ link }: { link: string }) {
  const target = chartLinkTarget(link);
  if (target === undefined) return <span className="text-text-secondary">{link}</span>;
  return (
    <a href={target} target="_blank" rel="noopener noreferrer" className="text-accent hover:text-accent-hover">
      {link}
    </a>
  );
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
function StoredLegsTable({ legs }: { legs: TradeLeg[] }) {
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
function EditedLegsTable({ legs, onEdit, onRemove, onAdd }: EditedLegsTableProps) {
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
