import { useTranslation } from 'react-i18next';
import { API_BASE_URL } from '../api/config';
import { readRuntimeConfig } from '../api/runtimeConfig';
import { Card } from '../shared/Card';
import { journalServiceLocation } from './journalServiceLocation';

/** Which journal service keeps the trader's journal: "This computer" or its address. */
export function JournalServiceCard({ apiBaseUrl = API_BASE_URL }: { apiBaseUrl?: string }) {
  const { t } = useTranslation();
  const location = journalServiceLocation(readRuntimeConfig(), apiBaseUrl);
  return (
    <Card className="p-5">
      <h2 className="text-base font-semibold text-text-primary">{t('journalService.title')}</h2>
      <p className="mt-1 text-xs text-text-secondary">{t('journalService.hint')}</p>
      <p className={location.kind === 'address' ? 'mt-3 break-all text-sm font-data' : 'mt-3 text-sm'}>
        {location.kind === 'address' ? location.address : t('journalService.thisComputer')}
      </p>
    </Card>
  );
}
