import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { TradeListFilter } from '../../api/trades';
import type { CatalogItem } from '../../api/catalogs';
import { hasFilter, type TradeFilterKey } from './tradeFilter';

type TradeFilterBarProps = {
  filter: TradeListFilter;
  strategies: readonly CatalogItem[];
  tags: readonly CatalogItem[];
  onChange: (key: TradeFilterKey, value: string) => void;
  onClear: () => void;
};

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex min-w-0 flex-col gap-1">
      <span className="text-xs font-medium text-text-secondary">{label}</span>
      {children}
    </label>
  );
}

/** The trades page's filters; each change goes straight to the page's address. */
export function TradeFilterBar({ filter, strategies, tags, onChange, onClear }: TradeFilterBarProps) {
  const { t } = useTranslation();
  const text = (key: TradeFilterKey, label: string, placeholder?: string) => (
    <Field label={label}>
      <input
        type="search"
        className="input-field"
        value={filter[key] ?? ''}
        placeholder={placeholder}
        onChange={(event) => onChange(key, event.target.value)}
      />
    </Field>
  );
  const choice = (key: TradeFilterKey, label: string, options: readonly { value: string; label: string }[]) => (
    <Field label={label}>
      <select className="input-field" value={filter[key] ?? ''} onChange={(event) => onChange(key, event.target.value)}>
        <option value="">{t('tradeFilters.any')}</option>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </Field>
  );
  const date = (key: TradeFilterKey, label: string) => (
    <Field label={label}>
      <input
        type="date"
        className="input-field"
        value={filter[key] ?? ''}
        onChange={(event) => onChange(key, event.target.value)}
      />
    </Field>
  );
  const catalog = (items: readonly CatalogItem[]) => items.map((item) => ({ value: item.id, label: item.name }));

  return (
    <div role="search" aria-label={t('tradeFilters.title')}>
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        {text('symbol', t('tradeFilters.symbol'), t('tradeFilters.symbolPlaceholder'))}
        {choice('status', t('tradeFilters.status'), [
          { value: 'open', label: t('trades.status.open') },
          { value: 'closed', label: t('trades.status.closed') },
        ])}
        {choice('side', t('tradeFilters.side'), [
          { value: 'long', label: t('tradeFilters.long') },
          { value: 'short', label: t('tradeFilters.short') },
        ])}
        {choice('strategy_id', t('tradeFilters.strategy'), catalog(strategies))}
        {choice('tag_id', t('tradeFilters.tag'), catalog(tags))}
        {date('from', t('tradeFilters.from'))}
        {date('to', t('tradeFilters.to'))}
        {text('q', t('tradeFilters.text'), t('tradeFilters.textPlaceholder'))}
      </div>
      {hasFilter(filter) && (
        <div className="mt-3 flex justify-end">
          <button type="button" className="text-xs font-medium text-accent hover:text-accent-hover" onClick={onClear}>
            {t('tradeFilters.clear')}
          </button>
        </div>
      )}
    </div>
  );
}
