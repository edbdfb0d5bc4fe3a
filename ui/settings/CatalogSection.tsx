import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { addCatalogItem, type CatalogKind } from '../api/catalogs';
import { showToast } from '../frame/toast';
import { CatalogListEditor } from './CatalogListEditor';
import type { CatalogsLoad } from './useCatalogs';

const CARDS: { kind: CatalogKind; titleKey: 'settings.emotions' | 'settings.tags' | 'settings.strategies' }[] = [
  { kind: 'emotions', titleKey: 'settings.emotions' },
  { kind: 'tags', titleKey: 'settings.tags' },
  { kind: 'strategies', titleKey: 'settings.strategies' },
];

const NO_ADDS: Record<CatalogKind, boolean> = { emotions: false, tags: false, strategies: false };

/** The three catalogs as cards, loaded again after every successful add. */
export function CatalogSection({ load, isOnline }: { load: CatalogsLoad; isOnline: boolean }) {
  const { t } = useTranslation();
  const [adding, setAdding] = useState(NO_ADDS);
  const { catalogs, loading, reload } = load;

  const add = async (kind: CatalogKind, name: string) => {
    setAdding((flags) => ({ ...flags, [kind]: true }));
    try {
      await addCatalogItem(kind, name);
      reload();
      showToast(t('settings.itemAdded'), 'success');
    } catch {
      showToast(t('settings.addFailed'), 'error');
    } finally {
      setAdding((flags) => ({ ...flags, [kind]: false }));
    }
  };

  if (catalogs === undefined) {
    return (
      <div role="alert" className="glass-panel flex flex-wrap items-center gap-3 p-4">
        <p className="text-sm text-loss">{t('settings.catalogsFailed')}</p>
        <button type="button" className="btn-secondary" disabled={loading || !isOnline} onClick={reload}>
          {loading ? t('common.loading') : t('settings.catalogsRetry')}
        </button>
      </div>
    );
  }

  return (
    <div className="grid gap-4 lg:grid-cols-3">
      {CARDS.map(({ kind, titleKey }) => (
        <CatalogListEditor
          key={kind}
          title={t(titleKey)}
          items={catalogs[kind]}
          onAdd={(name) => add(kind, name)}
          adding={adding[kind]}
          disabled={!isOnline}
        />
      ))}
    </div>
  );
}
