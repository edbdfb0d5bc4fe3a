import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { listCatalog, type Emotion, type Tag } from '../api/catalogs';
import { updateTrade, type Trade, type TradeLeg } from '../api/trades';
import { useConnection } from '../frame/ConnectionContext';
import { showToast } from '../frame/toast';
import { classNames } from '../shared/classNames';
import { formatDate } from '../shared/date';
import { EmptyState } from '../shared/EmptyState';
import { MISSING_VALUE } from '../shared/missing';
import { useLatestLoad } from '../shared/useLatestLoad';
import { formatSignedMoney } from '../shared/money';
import { chartLinkTarget } from './chartLink';
import { MAX_CHART_LINKS } from './draft';
import { LabelChip } from './LabelChip';
import { formatR } from '../shared/rMultiple';
import { buildTradePatchRequest, changedLegPatches, legEditOf, type LegEdit } from './tradePatch';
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

type EditForm = {
  title: string;
  journal: string;
  emotion: string;
  links: string[];
};

function formOf(trade: Trade | null | undefined): EditForm {
  return {
    title: trade?.title ?? '',
    journal: trade?.journal ?? '',
    emotion: trade?.emotion_id ?? '',
    links: [...(trade?.chart_links ?? [])],
  };
}

const kToneClass = { profit: 'text-profit', loss: 'text-loss', neutral: 'text-text-primary' } as const;

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function levelText(value: string | number | null | undefined): string {
  return value == null || value === '' ? MISSING_VALUE : String(value);
}

/** One trade in full, with corrections of its notes, emotion, links and legs. */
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
  const emotions = useLatestLoad<Emotion[]>(() => listCatalog('emotions'), [], []).value;
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [form, setForm] = useState<EditForm>(() => formOf(trade));
  const [legEdits, setLegEdits] = useState<Record<string, LegEdit>>({});

  // A different trade, or a reloaded copy whose texts changed, replaces whatever was being edited.
  useEffect(() => {
    setForm(formOf(trade));
    setEditing(false);
    setLegEdits({});
    // The trade object itself may be a fresh copy on every render of the host; these fields decide.
  }, [trade?.id, trade?.journal, trade?.title, trade?.emotion_id, trade?.chart_links]);

  if (loading) return <p className="p-5 text-sm text-text-secondary">{t('common.loading')}</p>;
  if (!trade) return <EmptyState title={t('journal.placeholder')} description={t('journal.placeholderHint')} />;

  const legs = trade.legs ?? [];
  const links = trade.chart_links ?? [];
  const pnl = formatSignedMoney(trade.pnl);
  const r = formatR(trade.r_multiple);

  const startEditing = () => {
    setLegEdits(Object.fromEntries(legs.map((leg) => [leg.id, legEditOf(leg)])));
    setEditing(true);
  };

  const save = async () => {
    if (!isOnline) return;
    setSaving(true);
    try {
      await updateTrade(
        trade.id,
        buildTradePatchRequest({
          title: form.title,
          journal: form.journal,
          emotion_id: form.emotion || null,
          chart_links: form.links.map((link) => link.trim()).filter((link) => link !== ''),
          legs: changedLegPatches(legs, legEdits),
        }),
      );
      showToast(t('journal.saved'), 'success');
      setEditing(false);
      onUpdated?.();
    } catch {
      showToast(t('journal.saveFailed'), 'error');
    } finally {
      setSaving(false);
    }
  };

  const editLeg = (id: string, key: keyof LegEdit, value: string) =>
    setLegEdits((edits) => {
      const edit = edits[id];
      return edit ? { ...edits, [id]: { ...edit, [key]: value } } : edits;
    });

  const setLink = (index: number, value: string) =>
    setForm((shown) => ({ ...shown, links: shown.links.map((link, at) => (at === index ? value : link)) }));

  return (
    <div className="space-y-4 p-5">
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="truncate text-lg font-semibold text-text-primary">{trade.symbol}</h2>
          {trade.title && <p className="text-sm text-text-primary">{trade.title}</p>}
          <p className="text-xs text-text-secondary">{[trade.exchange, trade.market_type, trade.side].join(' · ')}</p>
        </div>
        <div className="flex flex-wrap justify-end gap-1.5">
          {emotionName && <LabelChip label={emotionName} color={emotionColor} />}
          {tagItems.map((tag) => (
            <LabelChip key={tag.id} label={tag.name} color={tag.color} prefix="#" />
          ))}
        </div>
      </div>

      <dl className="grid grid-cols-2 gap-3 text-sm">
        <Figure label={t('trades.pnl')}>
          <span className={classNames('font-data', kToneClass[pnl.tone])}>{pnl.text}</span>
        </Figure>
        <Figure label={t('trades.statusLabel')}>{statusName(t, trade.status)}</Figure>
        <Figure label={t('trades.opened')}>{formatDate(trade.opened_at)}</Figure>
        <Figure label={t('trades.closed')}>{formatDate(trade.closed_at)}</Figure>
        <Figure label={t('tradeFilters.rTitle')}>
          {r ? <span className={classNames('font-data', kToneClass[r.tone])}>{r.text}</span> : MISSING_VALUE}
        </Figure>
      </dl>

      {legs.length > 0 && (
        <section>
          <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.legs')}</h3>
          <LegsTable legs={legs} edits={editing ? legEdits : undefined} onEdit={editLeg} />
        </section>
      )}

      <section>
        <div className="mb-1.5 flex items-center justify-between">
          <h3 className="text-xs font-medium text-text-secondary">{t('trades.journal')}</h3>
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
        {editing ? (
          <div className="space-y-2">
            <input
              className="input-field"
              aria-label={t('wizard.fields.title')}
              placeholder={t('wizard.fields.title')}
              value={form.title}
              onChange={(event) => setForm({ ...form, title: event.target.value })}
            />
            <select
              className="input-field"
              aria-label={t('wizard.fields.emotion')}
              value={form.emotion}
              onChange={(event) => setForm({ ...form, emotion: event.target.value })}
            >
              <option value="">{t('wizard.fields.emotion')}</option>
              {emotions.map((emotion) => (
                <option key={emotion.id} value={emotion.id}>
                  {emotion.name}
                </option>
              ))}
            </select>
            <textarea
              className="input-field"
              rows={4}
              aria-label={t('trades.journal')}
              value={form.journal}
              onChange={(event) => setForm({ ...form, journal: event.target.value })}
            />
            <fieldset className="space-y-1.5">
              <legend className="mb-1 text-xs font-medium text-text-secondary">{t('wizard.fields.chartLinks')}</legend>
              {form.links.map((link, index) => (
                <div key={index} className="flex items-center gap-1.5">
                  <input
                    className="input-field"
                    aria-label={t('wizard.fields.chartLink', { count: index + 1 })}
                    placeholder="https://…"
                    value={link}
                    onChange={(event) => setLink(index, event.target.value)}
                  />
                  <button
                    type="button"
                    className="chip"
                    aria-label={t('wizard.removeLeg')}
                    onClick={() => setForm({ ...form, links: form.links.filter((_, at) => at !== index) })}
                  >
                    ×
                  </button>
                </div>
              ))}
              {form.links.length < MAX_CHART_LINKS && (
                <button type="button" className="chip" onClick={() => setForm({ ...form, links: [...form.links, ''] })}>
                  + {t('wizard.addChartLink')}
                </button>
              )}
            </fieldset>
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

function LegsTable({ legs, edits, onEdit }: LegsTableProps) {
  const { t } = useTranslation();
  const columns: [keyof LegEdit, string][] = [
    ['price', t('journal.legPrice')],
    ['quantity', t('journal.legQty')],
    ['planned_sl', t('journal.legSl')],
    ['planned_tp', t('journal.legTp')],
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
      <tbody className="font-data">
        {legs.map((leg) => {
          const edit = edits?.[leg.id];
          return (
            <tr key={leg.id} className="border-t border-glass-border">
              <td className="py-1 pr-2">{capitalised(String(leg.leg_type))}</td>
              {columns.map(([key, label]) => (
                <td key={key} className="py-1 pr-2">
                  {edit ? (
                    <input
                      className="input-field px-1.5 py-1 text-xs"
                      aria-label={label}
                      placeholder={key === 'planned_sl' || key === 'planned_tp' ? MISSING_VALUE : undefined}
                      inputMode="decimal"
                      value={edit[key]}
                      onChange={(event) => onEdit(leg.id, key, event.target.value)}
                    />
                  ) : (
                    levelText(leg[key])
                  )}
                </td>
              ))}
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
