import { useTranslation } from 'react-i18next';

/** The strip across the top of the frame while the service cannot be reached. */
export function ConnectionBanner() {
  const { t } = useTranslation();
  return (
    <div
      role="alert"
      className="connection-banner flex items-center justify-center gap-2 border-b border-warning/30 bg-warning/10 px-4 py-2 text-sm text-warning"
    >
      <span aria-hidden="true" className="size-2 shrink-0 rounded-full bg-warning" />
      {t('connection.banner')}
    </div>
  );
}
