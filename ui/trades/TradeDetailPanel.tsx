import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { listCatalog, type Emotion, type Strategy, type Tag } from '../api/catalogs';
import { updateTrade, type Trade } from '../api/trades';
import { useConnection } from '../frame/ConnectionContext';
import { showToast } from '../frame/toast';
import { useShownDate } from '../frame/TimeZoneContext';
import { classNames } from '../shared/classNames';
import { EmptyState } from '../shared/EmptyState';
import { ErrorAlert } from '../shared/ErrorAlert';
import { MISSING_VALUE } from '../shared/missing';
import { useLatestLoad } from '../shared/useLatestLoad';
import { formatSignedMoney } from '../shared/money';
import { formatR } from '../shared/rMultiple';
import { FieldErrorContext } from '../shared/fieldError';
import { serviceErrorField, serviceErrorText } from '../shared/serviceErrorText';
import { chartLinkTarget } from './detail/chartLink';
import { EditedLegsTable, legLabelOf, StoredLegsTable } from './detail/LegsTables';
import { InstrumentFields, JournalFields } from './detail/TradeCorrectionFields';
import { NO_CATALOGS, type JournalCatalogs } from './TradeChoices';
import {
  correctedLegs,
  correctionPatch,
  correctionProblem,
  withLegEdit,
  withNewLeg,
  withoutLeg,
} from './detail/tradeCorrection';
import { useCorrection } from './detail/useCorrection';
import { problemField } from './draft';
import { LabelChip } from './LabelChip';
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

const TONE_CLASS = { profit: 'text-profit', loss: 'text-loss', neutral: 'text-text-primary' } as const;

/** The catalogs the correction offers; one that fails to load offers nothing, the others still serve. */
function loadCatalogs(): Promise<JournalCatalogs> {
  return Promise.all([
    listCatalog('emotions').catch((): Emotion[] => []),
    listCatalog('strategies').catch((): Strategy[] => []),
    listCatalog('tags').catch((): Tag[] => []),
  ]).then(([emotions, strategies, tags]) => ({ emotions, strategies, tags }));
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
  const catalogs = useLatestLoad<JournalCatalogs>(loadCatalogs, [], NO_CATALOGS).value;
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
          <span className={classNames('font-data', TONE_CLASS[pnl.tone])}>{pnl.text}</span>
        </Figure>
        <Figure label={t('trades.statusLabel')}>{statusName(t, trade.status)}</Figure>
        <Figure label={t('trades.opened')}>{shownDate(trade.opened_at)}</Figure>
        <Figure label={t('trades.closed')}>{shownDate(trade.closed_at)}</Figure>
        <Figure label={t('tradeFilters.rTitle')}>
          {r ? <span className={classNames('font-data', TONE_CLASS[r.tone])}>{r.text}</span> : MISSING_VALUE}
        </Figure>
      </dl>

      <FieldErrorContext.Provider value={error.field ? { field: error.field, messageId: errorId } : undefined}>
        {editing && <InstrumentFields form={form} onChange={setForm} />}

        {editing ? (
          <section>
            <h3 className="mb-1.5 text-xs font-medium text-text-secondary">{t('trades.legs')}</h3>
            <EditedLegsTable
              legs={corrected}
              onEdit={(leg, key, value) => setForm(withLegEdit(form, leg, key, value))}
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
