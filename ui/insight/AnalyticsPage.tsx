import { useTranslation } from 'react-i18next';
import { PageHeader } from '../shared/PageHeader';

/** Stand-in until the screen itself is built: its header with its title. */
export function AnalyticsPage() {
  const { t } = useTranslation();
  return <PageHeader title={t('nav.analytics')} />;
}
