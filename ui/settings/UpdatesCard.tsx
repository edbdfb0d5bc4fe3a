import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useConnection } from '../frame/ConnectionContext';
import { Card } from '../shared/Card';
import { APP_VERSION } from './appVersion';
import { isDesktopHost, runningPlatformKey } from './runningSystem';
import { downloadUrlFor, fetchUpdateManifest, type UpdateManifest } from './updateManifest';
import { isNewerVersionText, normalizeVersionText } from './versionText';

type UpdateStatus = 'idle' | 'available' | 'current' | 'error';

type CheckResult = { status: UpdateStatus; manifest?: UpdateManifest };

/** Asks the release server for a newer build on request only; it never downloads anything itself. */
export function UpdatesCard() {
  const { t } = useTranslation();
  const { isOnline } = useConnection();
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<CheckResult>({ status: 'idle' });

  const check = async () => {
    setChecking(true);
    setResult({ status: 'idle' });
    try {
      const manifest = await fetchUpdateManifest();
      setResult({ status: isNewerVersionText(manifest.version, APP_VERSION) ? 'available' : 'current', manifest });
    } catch {
      setResult({ status: 'error' });
    } finally {
      setChecking(false);
    }
  };

  return (
    <Card className="flex flex-col gap-3 p-5">
      <div>
        <h2 className="text-base font-semibold text-text-primary">{t('settings.updates')}</h2>
        <p className="mt-1 text-sm text-text-secondary">{t('settings.updatesHint')}</p>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <button type="button" className="btn-primary" disabled={checking || !isOnline} onClick={() => void check()}>
          {checking ? t('settings.checkingUpdates') : t('settings.checkUpdates')}
        </button>
        <span className="font-data text-xs text-text-secondary">
          {t('settings.appVersion')}: {APP_VERSION}
        </span>
      </div>
      {/* The result is read out when it arrives, not only shown. */}
      <div aria-live="polite">
        <UpdateResult result={result} />
      </div>
    </Card>
  );
}

function UpdateResult({ result }: { result: CheckResult }) {
  const { t } = useTranslation();
  const { status, manifest } = result;
  if (status === 'current' && manifest) {
    return (
      <p className="text-sm text-profit">
        {t('settings.updateCurrent', { version: normalizeVersionText(manifest.version) })}
      </p>
    );
  }
  if (status === 'available' && manifest) {
    return (
      <div className="flex flex-col items-start gap-2 text-sm">
        <p className="font-medium text-accent">
          {t('settings.updateAvailable', { version: normalizeVersionText(manifest.version) })}
        </p>
        {manifest.release_date !== '' && (
          <p className="text-text-secondary">{t('settings.updateReleaseDate', { date: manifest.release_date })}</p>
        )}
        {manifest.notes !== '' && <p className="whitespace-pre-line text-text-primary">{manifest.notes}</p>}
        <a
          className="btn-secondary"
          href={downloadUrlFor(manifest, runningPlatformKey())}
          target="_blank"
          rel="noopener noreferrer"
        >
          {t('settings.updateDownload')}
        </a>
        <p className="text-xs text-text-secondary">{t('settings.updateDownloadHint')}</p>
      </div>
    );
  }
  if (status === 'error') {
    return (
      <div className="update-callout" role="alert">
        <p className="text-sm text-loss">{t('settings.updateCheckFailed')}</p>
        {isDesktopHost() && <p className="mt-1 text-xs text-text-secondary">{t('settings.updateDesktopMenuHint')}</p>}
      </div>
    );
  }
  return null;
}
