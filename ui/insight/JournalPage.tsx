import { memo, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useSearchParams } from 'react-router';
import { listCatalog, type Emotion, type Tag } from '../api/catalogs';
import { getTrade, listTrades, TRADE_PAGE_SIZE, type Trade } from '../api/trades';
import { usePageFrame } from '../frame/PageFrameContext';
import { useTimeZone } from '../frame/TimeZoneContext';
import { showToast } from '../frame/toast';
import { useLanguage } from '../i18n/useLanguage';
import { Card } from '../shared/Card';
import { EmptyState } from '../shared/EmptyState';
import { PageHeader } from '../shared/PageHeader';
import { useLatestLoad } from '../shared/useLatestLoad';
import { CloseTradeDialog } from '../trades/CloseTradeDialog';
import { TradeDetailPanel } from '../trades/TradeDetailPanel';
import { TradeRow } from '../trades/TradeRow';
import { filterDayLabel, groupTradesByDay, parseDateParam, type TradeGroup } from './journalDays';
import { ErrorAlert } from '../shared/ErrorAlert';

function useCatalogs() {
  return useLatestLoad(
    () => Promise.all([listCatalog('emotions'), listCatalog('tags')]).then(([emotions, tags]) => ({ emotions, tags })),
    [],
    { emotions: [] as Emotion[], tags: [] as Tag[] },
  ).value;
}

type JournalTrades = {
  trades: Trade[];
  /** The first trade with its legs, asked for as soon as the list arrives so both show at once. */
  first: Trade | null;
  /** The list could not be read: no rows are shown, least of all another day's. */
  failed: boolean;
};

function useJournalTrades(tradeVersion: number, day: string | null) {
  const { value, loading } = useLatestLoad<JournalTrades>(
    async () => {
      try {
        const trades = (await listTrades(TRADE_PAGE_SIZE, undefined, day ?? undefined)).data ?? [];
        const head = trades.at(0);
        const first = head ? await getTrade(head.id).catch(() => null) : null;
        return { trades, first, failed: false };
      } catch {
        return { trades: [], first: null, failed: true };
      }
    },
    [day],
    { trades: [], first: null, failed: false },
    [tradeVersion],
  );
  return { ...value, loading };
}

/** The selected trade with its legs, loaded afresh whenever trades change; `preloaded` serves when it is the one. */
function useTradeDetail(selection: string | null, tradeVersion: number, preloaded: Trade | null) {
  const [detail, setDetail] = useState<Trade | null>(null);
  const [loading, setLoading] = useState(false);
  const preloadedServes = preloaded !== null && preloaded.id === selection;
  useEffect(() => {
    if (selection === null || preloadedServes) {
      setDetail(null);
      setLoading(false);
      return;
    }
    let current = true;
    setLoading(true);
    getTrade(selection)
      .then((trade): Trade | null => trade)
      .catch(() => null)
      .then((trade) => {
        if (!current) return;
        setDetail(trade);
        setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [selection, tradeVersion, preloadedServes]);
  return preloadedServes ? { detail: preloaded, loading: false } : { detail, loading };
}

type JournalTimelineProps = {
  groups: TradeGroup[];
  selection: string | null;
  emotions: Emotion[];
  onSelect: (id: string) => void;
  onClose: (trade: Trade) => void;
  /** Closing waits for the connection, as every form does. */
  isOnline: boolean;
};

/** The trades by day; kept apart so loading a trade's details does not redraw every row. */
const JournalTimeline = memo(function JournalTimeline({
  groups,
  selection,
  emotions,
  onSelect,
  onClose,
  isOnline,
}: JournalTimelineProps) {
  const { t } = useTranslation();
  return (
    <div className="flex max-h-[60vh] flex-col gap-4 overflow-y-auto p-2">
      {groups.map((group) => (
        <section key={group.label} aria-label={group.label}>
          <h3 className="sticky top-0 z-[1] bg-glass/90 py-1 text-xs font-medium text-text-secondary backdrop-blur-sm">
            {group.label}
          </h3>
          <ul className="flex flex-col">
            {group.trades.map((trade) => {
              const emotion = trade.emotion_id ? emotions.find((item) => item.id === trade.emotion_id) : undefined;
              return (
                <TradeRow
                  key={trade.id}
                  trade={trade}
                  selected={trade.id === selection}
                  onSelect={() => onSelect(trade.id)}
                  emotionName={emotion?.name}
                  emotionColor={emotion?.color}
                  actions={
                    trade.status === 'open' ? (
                      <button
                        type="button"
                        className="text-xs text-accent disabled:opacity-50"
                        disabled={!isOnline}
                        onClick={() => onClose(trade)}
                      >
                        {t('trades.close')}
                      </button>
                    ) : undefined
                  }
                />
              );
            })}
          </ul>
        </section>
      ))}
    </div>
  );
});

export function JournalPage() {
  const { t } = useTranslation();
  const { language } = useLanguage();
  const { tradeVersion, openNewTrade, bumpTrades, isOnline } = usePageFrame();
  const [searchParams, setSearchParams] = useSearchParams();
  const day = parseDateParam(searchParams.get('date'));
  // With a day, only that day's trades, so the timeline agrees with the calendar that links here.
  const { trades, first, failed, loading } = useJournalTrades(tradeVersion, day);
  const { emotions, tags } = useCatalogs();
  const [selection, setSelection] = useState<string | null>(null);
  const [toClose, setToClose] = useState<Trade | null>(null);

  const { zone } = useTimeZone();
  const groups = useMemo(() => groupTradesByDay(trades, language, zone), [trades, language, zone]);

  // The selection follows the shown trades: kept while shown, else the first one.
  const shownSelection = trades.some((trade) => trade.id === selection) ? selection : (trades[0]?.id ?? null);
  useEffect(() => {
    if (shownSelection !== selection) setSelection(shownSelection);
  }, [shownSelection, selection]);
  const detail = useTradeDetail(shownSelection, tradeVersion, first);
  const detailEmotionId = detail.detail?.emotion_id;
  const detailEmotion = detailEmotionId ? emotions.find((emotion) => emotion.id === detailEmotionId) : undefined;
  const detailTags = (detail.detail?.tag_ids ?? []).flatMap((id) => tags.filter((tag) => tag.id === id));

  const clearFilter = () => {
    setSearchParams(
      (params) => {
        params.delete('date');
        return params;
      },
      { replace: true },
    );
  };

  let timeline: ReactNode;
  if (loading) {
    timeline = <p className="p-2 text-sm text-text-secondary">{t('common.loading')}</p>;
  } else if (failed) {
    timeline = <ErrorAlert className="p-2">{t('journal.loadFailed')}</ErrorAlert>;
  } else if (trades.length === 0 && day !== null) {
    timeline = (
      <EmptyState
        title={t('journal.noTradesOnDate')}
        description={t('journal.noTradesOnDateHint')}
        action={
          <Link to="/analytics" className="btn-primary">
            {t('nav.analytics')}
          </Link>
        }
      />
    );
  } else if (trades.length === 0) {
    timeline = (
      <EmptyState
        title={t('journal.emptyTitle')}
        description={t('journal.emptyDescription')}
        action={
          <button type="button" className="btn-primary" disabled={!isOnline} onClick={openNewTrade}>
            {t('activation.firstTrade')}
          </button>
        }
      />
    );
  } else {
    timeline = (
      <JournalTimeline
        groups={groups}
        selection={shownSelection}
        emotions={emotions}
        onSelect={setSelection}
        onClose={setToClose}
        isOnline={isOnline}
      />
    );
  }

  return (
    <div className="flex h-full flex-col gap-6">
      <PageHeader title={t('journal.title')} description={t('journal.description')} />
      {day !== null && (
        <Card className="flex flex-wrap items-center justify-between gap-3 p-4">
          <p className="text-sm text-text-secondary">
            {t('journal.filteredByDate', { date: filterDayLabel(day, language) })}
          </p>
          <button type="button" className="chip" onClick={clearFilter}>
            {t('journal.clearDateFilter')}
          </button>
        </Card>
      )}
      <div className="flex flex-col gap-4 lg:flex-row">
        <Card className="p-3 lg:w-[38%]">
          <h2 className="mb-2 border-b border-glass-border pb-2 text-sm font-medium text-text-secondary">
            {t('journal.timeline')}
          </h2>
          {timeline}
        </Card>
        <Card className="min-w-0 flex-1" aria-busy={detail.loading}>
          <TradeDetailPanel
            trade={detail.detail}
            // A reload of the shown trade keeps it on screen, and with it a correction under way.
            loading={detail.loading && shownSelection !== null && detail.detail?.id !== shownSelection}
            emotionName={detailEmotion?.name}
            emotionColor={detailEmotion?.color}
            tagItems={detailTags}
            // The new version also loads the trade afresh.
            onUpdated={bumpTrades}
          />
        </Card>
      </div>
      <CloseTradeDialog
        trade={toClose}
        onDismiss={() => setToClose(null)}
        onSuccess={() => {
          bumpTrades();
          showToast(t('trades.closeSuccess'), 'success');
        }}
      />
    </div>
  );
}
