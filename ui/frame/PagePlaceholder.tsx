import { useTranslation } from 'react-i18next';
import { Skeleton } from '../shared/Skeleton';

/**
 * What the main area shows while a screen's code loads: the outline of a header and two
 * cards, read out as loading. The toast strip is the frame's one status region.
 */
export function PagePlaceholder() {
  const { t } = useTranslation();
  return (
    <div aria-busy="true" className="flex flex-col gap-4">
      <p className="sr-only">{t('common.loading')}</p>
      <Skeleton className="h-9 w-48" />
      <Skeleton className="h-4 w-72" />
      <Skeleton className="mt-2 h-28 w-full" />
      <Skeleton className="h-40 w-full" />
    </div>
  );
}
