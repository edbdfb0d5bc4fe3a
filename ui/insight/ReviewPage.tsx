import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { listCatalog } from '../api/catalogs';
import { listAllTrades, type Trade } from '../api/trades';
import { usePageFrame } from '../frame/PageFrameContext';
import { Card } from '../shared/Card';
import { EmptyState } from '../shared/EmptyState';
import { PageHeader } from '../shared/PageHeader';
import { formatRate } from '../shared/percent';
import { useLatestLoad } from '../shared/useLatestLoad';
import { computeWeeklyReview, signedSum, UNTAGGED, type ReviewTrade, type WeeklyReview } from './weeklyReview';

function reviewTrades(trades: readonly Trade[], emotionNames: ReadonlyMap<string, string>): ReviewTrade[] {
  return trades.map((trade) => ({
    status: trade.status,
    pnl: trade.pnl,
    followed_plan: trade.followed_plan,
    closed_at: trade.closed_at,
    emotion_name: (trade.emotion_id && emotionNames.get(trade.emotion_id)) || UNTAGGED,
  }));
}

async function loadReview(): Promise<WeeklyReview> {
  try {
    const [trades, emotions] = await Promise.all([listAllTrades(), listCatalog('emotions')]);
    const names = new Map(emotions.map((emotion) => [emotion.id, emotion.name]));
    return computeWeeklyReview(reviewTrades(trades, names));
  } catch {
    return computeWeeklyReview([]);
  }
}

function StatCard({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Card className="p-5">
      <p className="text-sm text-text-secondary">{label}</p>
      <div className="mt-2">{children}</div>
    </Card>
  );
}

/** The last seven days, computed here from the trades themselves: win rate, plan adherence, toughest emotion, prompts. */
export function ReviewPage() {
  const { t } = useTranslation();
  const { tradeVersion, openNewTrade, isOnline } = usePageFrame();
  const { value: review, loading } = useLatestLoad<WeeklyReview | null>(loadReview, [tradeVersion], null);

  if (loading || review === null) return <p className="text-sm text-text-secondary">{t('common.loading')}</p>;

  return (
    <div className="flex flex-col gap-6">
      <PageHeader title={t('review.title')} description={t('review.description')} />
      {review.closedCount > 0 && review.worstEmotion ? (
        <>
          <div className="grid gap-4 sm:grid-cols-3">
            <StatCard label={t('review.winRate')}>
              <p className="font-data text-3xl font-medium text-accent">{formatRate(review.winRate, true)}</p>
              <p className="text-xs text-text-secondary">{t('review.closedCount', { count: review.closedCount })}</p>
            </StatCard>
            <StatCard label={t('review.planAdherence')}>
              <p className="font-data text-3xl font-medium text-text-primary">{review.planAdherencePercent}%</p>
            </StatCard>
            <StatCard label={t('review.worstEmotion')}>
              <p className="text-lg font-medium">{review.worstEmotion.name}</p>
              <p className="font-data text-sm text-text-secondary">{signedSum(review.worstEmotion.pnl)} P&amp;L</p>
            </StatCard>
          </div>
          <Card className="p-5">
            <h2 className="mb-4 text-sm font-medium text-text-secondary">{t('review.promptsTitle')}</h2>
            <ol className="flex flex-col gap-3">
              {review.prompts.map((prompt) => (
                <li key={prompt} className="rounded-[6px] border border-glass-border px-4 py-3 text-sm">
                  {prompt}
                </li>
              ))}
            </ol>
          </Card>
        </>
      ) : (
        <Card>
          <EmptyState
            title={t('review.emptyTitle')}
            description={t('review.emptyDescription')}
            action={
              <div className="flex items-center justify-center gap-2">
                <button type="button" className="btn-primary" disabled={!isOnline} onClick={openNewTrade}>
                  {t('activation.firstTrade')}
                </button>
                <Link to="/trades" className="chip">
                  {t('review.viewTrades')}
                </Link>
              </div>
            }
          />
        </Card>
      )}
    </div>
  );
}
