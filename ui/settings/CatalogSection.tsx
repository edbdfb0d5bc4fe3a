import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { addCatalogItem, listCatalog, type CatalogItem, type CatalogKind } from '../api/catalogs';
import { showToast } from '../frame/toast';
import { CatalogListEditor } from './CatalogListEditor';

type Catalogs = Record<CatalogKind, CatalogItem[]>;

const CARDS: { kind: CatalogKind; titleKey: 'settings.emotions' | 'settings.tags' | 'settings.strategies' }[] = [
  { kind: 'emotions', titleKey: 'settings.emotions' },
  { kind: 'tags', titleKey: 'settings.tags' },
  { kind: 'strategies', titleKey: 'settings.strategies' },
];

const NO_ADDS: Record<CatalogKind, boolean> = { emotions: false, tags: false, strategies: false };

/** The three catalogs, loaded together when shown and again after every successful add. */
export function CatalogSection({ isOnline }: { isOnline: boolean }) {
  const { t } = useTranslation();
  const [catalogs, setCatalogs] = useState<Catalogs>({ emotions: [], tags: [], strategies: [] });
  const [adding, setAdding] = useState(NO_ADDS);
  const latestLoad = useRef(0);

  // All three lists change together or not at all; only the newest load may apply.
  const reloadCatalogs = useCallback(() => {
    const load = ++latestLoad.current;
    Promise.all([listCatalog('emotions'), listCatalog('tags'), listCatalog('strategies')]).then(
      ([emotions, tags, strategies]) => {
        if (load === latestLoad.current) setCatalogs({ emotions, tags, strategies });
      },
      () => {},
    );
  }, []);

  useEffect(() => {
    reloadCatalogs();
    return () => {
      latestLoad.current += 1;
    };
  }, [reloadCatalogs]);

  const add = async (kind: CatalogKind, name: string) => {
    setAdding((flags) => ({ ...flags, [kind]: true }));
    try {
      await addCatalogItem(kind, name);
      reloadCatalogs();
      showToast(t('settings.itemAdded'), 'success');
    } catch {
      showToast(t('settings.addFailed'), 'error');
    } finally {
      setAdding((flags) => ({ ...flags, [kind]: false }));
    }
  };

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
