import type { TFunction } from 'i18next';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { listCatalog, type Emotion, type Strategy, type Tag } from '../api/catalogs';
import { updateTrade, type Trade, type TradeLeg } from '../api/trades';
import { useConnection } from '../frame/ConnectionContext';
import { showToast } from '../frame/toast';
import { useShownDate } from '../frame/TimeZoneContext';
import { classNames } from '../shared/classNames';
import { EmptyState } from '../shared/EmptyState';
import { MISSING_VALUE } from '../shared/missing';
import { useLatestLoad } from '../shared/useLatestLoad';
import { formatSignedMoney } from '../shared/money';
import { formatR } from '../shared/rMultiple';
import { serviceErrorText } from '../shared/serviceErrorText';
import { chartLinkTarget } from './chartLink';
import { LabelChip } from './LabelChip';
import { LegTimeInput } from './LegTimeInput';
import { InstrumentFields, JournalFields, type CorrectionCatalogs } from './TradeCorrectionFields';
import { correctionFormOf, correctionPatch, correctionProblem, type CorrectionForm } from './tradeCorrection';
import type { LegEdit } from './tradePatch';
import { statusName } from './tradeStatus';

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
function legLabelOf(t: TFunction, legs: readonly TradeLeg[], index: number): string | undefined {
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
    setForm({ ...form, legs: correctionFormOf(trade).legs });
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
  const [error, setError] = useState('');

  if (loading) return <p className="p-5 text-sm text-text-secondary">{t('common.loading')}</p>;
  if (!trade || !form)
    return <EmptyState title={t('journal.placeholder')} description={t('journal.placeholderHint')} />;

  const legs = trade.legs ?? [];
  const links = trade.chart_links ?? [];
  const pnl = formatSignedMoney(trade.pnl);
  const r = formatR(trade.r_multiple);
  const legLabel = (index: number) => legLabelOf(t, legs, index);

  const startEditing = () => {
    setError('');
    start();
  };

  const save = async () => {
    if (!isOnline || saving) return;
    const problem = correctionProblem(form, legs);
    if (problem) {
      const message = t(`wizard.errors.${problem.code}`, { defaultValue: problem.code });
      const leg = problem.leg === undefined ? undefined : legLabel(problem.leg);
      setError(leg === undefined ? message : t('serviceErrors.onLeg', { leg, message }));
      return;
    }
    setSaving(true);
    setError('');
    try {
      await updateTrade(trade.id, correctionPatch(trade, form));
      showToast(t('journal.saved'), 'success');
      setEditing(false);
      onUpdated?.();
    } catch (failure) {
      setError(serviceErrorText(failure, t, t('journal.saveFailed'), legLabel));
      showToast(t('journal.saveFailed'), 'error');
    } finally {
      setSaving(false);
    }
  };

  const editLeg = (id: string, key: keyof LegEdit, value: string) => {
    const edit = form.legs[id];
    if (edit) setForm({ ...form, legs: { ...form.legs, [id]: { ...edit, [key]: value } } });
  };

  return (
    <div className="space-y-4 p-5">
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

      {editing && <InstrumentFields form={form} onChange={setForm} />}

      {legs.length > 0 && (
        <section>
          <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.legs')}</h3>
          <LegsTable legs={legs} edits={editing ? form.legs : undefined} onEdit={editLeg} />
        </section>
      )}

      <section>
        <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.journal')}</h3>
        {editing ? (
          <div className="space-y-2">
            <JournalFields form={form} onChange={setForm} catalogs={catalogs} />
            {error && (
              <p role="alert" className="text-sm text-loss">
                {error}
              </p>
            )}
            <div className="flex justify-end gap-2">
              <button type="button" className="btn-secondary" onClick={() => setEditing(false)}>
                {t('wizard.cancel')}
              </button>
              <button type="button" className="btn-primary" disabled={saving || !isOnline} onClick={() => void save()}>
                {saving ? t('common.loading') : t('journal.save')}
              </button>
            </div>
          </div>
        ) : (
          <p className="text-sm whitespace-pre-wrap text-text-primary">{trade.journal || MISSING_VALUE}</p>
        )}
      </section>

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

type LegsTableProps = {
  legs: TradeLeg[];
  /** Present while editing: the editable texts per leg id. */
  edits: Record<string, LegEdit> | undefined;
  onEdit: (id: string, key: keyof LegEdit, value: string) => void;
};

type LegColumn = 'price' | 'quantity' | 'planned_sl' | 'planned_tp' | 'fees';

function LegsTable({ legs, edits, onEdit }: LegsTableProps) {
  const { t } = useTranslation();
  const columns: [LegColumn, string][] = [
    ['price', t('journal.legPrice')],
    ['quantity', t('journal.legQty')],
    ['planned_sl', t('journal.legSl')],
    ['planned_tp', t('journal.legTp')],
    ['fees', t('journal.legFees')],
  ];
  return (
    <table className="w-full text-left text-xs">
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
      {legs.map((leg, index) => (
        <LegRows
          key={leg.id}
          leg={leg}
          label={legLabelOf(t, legs, index) ?? ''}
          columns={columns}
          edit={edits?.[leg.id]}
          onEdit={(key, value) => onEdit(leg.id, key, value)}
        />
      ))}
    </table>
  );
}

type LegRowsProps = {
  leg: TradeLeg;
  label: string;
  columns: [LegColumn, string][];
  edit: LegEdit | undefined;
  onEdit: (key: keyof LegEdit, value: string) => void;
};

/** A leg's figures; while editing, a second row holds its time. Exits have no planned levels. */
function LegRows({ leg, label, columns, edit, onEdit }: LegRowsProps) {
  const { t } = useTranslation();
  const planned = (key: LegColumn) => key === 'planned_sl' || key === 'planned_tp';
  return (
    <tbody className="font-data">
      <tr className="border-t border-glass-border">
        <td className="py-1 pr-2">{t(`wizard.legType.${leg.leg_type}`)}</td>
        {columns.map(([key, columnLabel]) => (
          <td key={key} className="py-1 pr-2">
            {edit && !(planned(key) && leg.leg_type === 'exit') ? (
              <input
                className="input-field px-1.5 py-1 text-xs"
                aria-label={columnLabel}
                placeholder={planned(key) ? MISSING_VALUE : undefined}
                inputMode="decimal"
                value={edit[key]}
                onChange={(event) => onEdit(key, event.target.value)}
              />
            ) : (
              levelText(leg[key])
            )}
          </td>
        ))}
      </tr>
      {edit && (
        <tr>
          <td />
          <td colSpan={columns.length} className="pb-2 pr-2">
            <LegTimeInput
              label={t('journal.legTime', { leg: label })}
              value={edit.executed_at}
              onChange={(value) => onEdit('executed_at', value)}
            />
          </td>
        </tr>
      )}
    </tbody>
  );
}
