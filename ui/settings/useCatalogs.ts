import { useCallback, useEffect, useState } from 'react';
import { listCatalog, type CatalogItem, type CatalogKind } from '../api/catalogs';
import { useLatestLoad } from '../shared/useLatestLoad';

export type Catalogs = Record<CatalogKind, CatalogItem[]>;

export type CatalogsLoad = {
  /** The lists of the last load that succeeded; undefined until one has. */
  catalogs: Catalogs | undefined;
  loading: boolean;
  /** Whether the first load has ended, with or without the lists. */
  settled: boolean;
  reload: () => void;
};

// All three lists change together or not at all.
async function loadCatalogs(): Promise<Catalogs> {
  const [emotions, tags, strategies] = await Promise.all([
    listCatalog('emotions'),
    listCatalog('tags'),
    listCatalog('strategies'),
  ]);
  return { emotions, tags, strategies };
}

/** The three catalogs, loaded when the screen opens and again on `reload`; a failed reload keeps the lists shown. */
export function useCatalogs(): CatalogsLoad {
  const [round, setRound] = useState(0);
  const { value, loading } = useLatestLoad<Catalogs | undefined>(loadCatalogs, [round], undefined);
  const [settled, setSettled] = useState(false);
  useEffect(() => {
    if (!loading) setSettled(true);
  }, [loading]);
  const reload = useCallback(() => setRound((current) => current + 1), []);
  return { catalogs: value, loading, settled, reload };
}
