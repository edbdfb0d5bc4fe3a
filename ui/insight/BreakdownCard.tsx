import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { BREAKDOWN_KEYS, getBreakdown, type BreakdownKey, type BreakdownRow } from '../api/analytics';
import { useLanguage } from '../i18n/useLanguage';
import { Card } from '../shared/Card';
import { EmptyState } from '../shared/EmptyState';
import { formatSignedMoney } from '../shared/money';
import { formatRate } from '../shared/percent';
import { formatR } from '../shared/rMultiple';
import { MISSING_VALUE } from '../shared/missing';
import { useLatestLoad } from '../shared/useLatestLoad';
import { barScale, barWidth } from './barScale';
import { groupLabel } from './breakdownLabels';
import { PeriodChips } from './PeriodChips';
import { accountRangeOfPeriod } from './accountPeriod';
import { formatRatio, type EdgePeriod } from './performanceFigures';
import { toneClass } from './toneClass';

type Loaded = { rows: BreakdownRow[]; failed: boolean };

function useBreakdownRows(tradeVersion: number, by: BreakdownKey, period: EdgePeriod) {
  return useLatestLoad<Loaded>(
    () =>
      accountRangeOfPeriod(period, new Date())
        .then((range) => getBreakdown(by, range))
        .then((reply) => ({ rows: reply.data ?? [], failed: false }))
        .catch(() => ({ rows: [], failed: true })),
    [by, period],
    { rows: [], failed: false },
    [tradeVersion],
  );
}

function BreakdownTable({ by, rows, currency }: { by: BreakdownKey; rows: readonly BreakdownRow[]; currency: string }) {
  const { t } = useTranslation();
  const { language } = useLanguage();
  const scale = barScale(rows.map((row) => Number(row.pnl)));
  const label = (row: BreakdownRow) => {
    const shown = groupLabel(by, row.key, language);
    return 'text' in shown ? shown.text : t(shown.dictionary, { defaultValue: MISSING_VALUE });
  };
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <caption className="sr-only">{t('breakdown.caption', { by: t(`breakdown.keys.${by}`) })}</caption>
        <thead>
          <tr className="text-left text-xs text-text-secondary">
            <th scope="col" className="py-2 pr-3 font-medium">
              {t(`breakdown.keys.${by}`)}
            </th>
            <th scope="col" className="w-1/4 py-2 pr-3 font-medium">
              <span className="sr-only">{t('breakdown.columns.bar')}</span>
            </th>
            {(['trades', 'winRate', 'pnl', 'avgPnl', 'profitFactor', 'avgR'] as const).map((column) => (
              <th key={column} scope="col" className="py-2 pr-3 text-right font-medium">
                {t(`breakdown.columns.${column}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => {
            const pnl = formatSignedMoney(row.pnl, currency);
            const avg = formatSignedMoney(row.avg_pnl, currency);
            const r = formatR(row.avg_r);
            return (
              <tr key={row.key ?? ''} className="border-t border-glass-border">
                <th scope="row" className="max-w-48 truncate py-2 pr-3 text-left font-medium text-text-primary">
                  {label(row)}
                </th>
                <td className="py-2 pr-3" aria-hidden="true">
                  <div className="h-2 overflow-hidden rounded-full bg-surface-hover">
                    <div
                      className={`bar-fill h-full rounded-full ${Number(row.pnl) >= 0 ? 'bg-profit' : 'bg-loss'}`}
                      style={{ width: barWidth(Number(row.pnl), scale) }}
                    />
                  </div>
                </td>
                <td className="font-data py-2 pr-3 text-right">{row.trades}</td>
                <td className="font-data py-2 pr-3 text-right">{formatRate(row.win_rate)}</td>
                <td className={`font-data py-2 pr-3 text-right ${toneClass(pnl.tone)}`}>{pnl.text}</td>
                <td className={`font-data py-2 pr-3 text-right ${toneClass(avg.tone)}`}>{avg.text}</td>
                <td className="font-data py-2 pr-3 text-right">{formatRatio(row.profit_factor)}</td>
                <td className={`font-data py-2 pr-3 text-right ${r ? toneClass(r.tone) : ''}`}>
                  {r?.text ?? MISSING_VALUE}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

/** Which symbols, setups, tags, days and hours pay: closed trades grouped by the trader's choice. */
export function BreakdownCard({ tradeVersion, currency }: { tradeVersion: number; currency: string }) {
  const { t } = useTranslation();
  const [by, setBy] = useState<BreakdownKey>('symbol');
  const [period, setPeriod] = useState<EdgePeriod>('all');
  const { value, loading } = useBreakdownRows(tradeVersion, by, period);

  let body;
  if (loading && value.rows.length === 0) body = <p className="text-sm text-text-secondary">{t('common.loading')}</p>;
  else if (value.failed)
    body = <EmptyState title={t('breakdown.failedTitle')} description={t('performance.failedHint')} />;
  else if (value.rows.length === 0)
    body = <EmptyState title={t('dashboard.noTradesTitle')} description={t('analytics.breakdownEmpty')} />;
  else body = <BreakdownTable by={by} rows={value.rows} currency={currency} />;

  return (
    <Card className="p-5" role="region" aria-labelledby="breakdown-title">
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <h2 id="breakdown-title" className="text-sm font-medium">
          {t('breakdown.title')}
        </h2>
        <div className="flex flex-wrap items-center gap-3">
          <label className="flex items-center gap-2 text-xs text-text-secondary">
            {t('breakdown.by')}
            <select
              className="input-field w-auto"
              value={by}
              onChange={(event) => setBy(BREAKDOWN_KEYS.find((key) => key === event.target.value) ?? 'symbol')}
            >
              {BREAKDOWN_KEYS.map((key) => (
                <option key={key} value={key}>
                  {t(`breakdown.keys.${key}`)}
                </option>
              ))}
            </select>
          </label>
          <PeriodChips value={period} onChange={setPeriod} />
        </div>
      </div>
      {body}
    </Card>
  );
}
