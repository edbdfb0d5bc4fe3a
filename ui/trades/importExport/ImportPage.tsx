import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getSettings } from '../../api/settings';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import { Card } from '../../shared/Card';
import { PageHeader } from '../../shared/PageHeader';
import { withoutByteOrderMark } from '../csv/csvText';
import { recogniseFormat, type FileFormatId } from '../fills/fileFormats';
import { ColumnMapper } from './ColumnMapper';
import { ExportCard } from './ExportCard';
import { FileFormatChoice } from './FileFormatChoice';
import { FillPreview } from './FillPreview';
import { ImportCard } from './ImportCard';
import { TimeZoneChoice } from './TimeZoneChoice';
import { useCsvExport } from './useCsvExport';
import { useCsvImport } from './useCsvImport';
import { useFillImport } from './useFillImport';

type LoadedFile = { text: string; format: FileFormatId; recognised: FileFormatId };

/** The account's time zone, for files whose times carry none; UTC until known. */
function useAccountZone(): string {
  const [zone, setZone] = useState('UTC');
  useEffect(() => {
    let current = true;
    getSettings().then(
      (settings) => current && settings.timezone && setZone(settings.timezone),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  return zone;
}

/**
 * Export of the whole journal to CSV, and import from a CSV file: an exchange's trade
 * history grouped into trades from its fills, or any CSV through a column mapper.
 */
export function ImportPage() {
  const { t } = useTranslation();
  const { isOnline } = usePageFrame();
  const csvExport = useCsvExport();
  const csvImport = useCsvImport();
  const accountZone = useAccountZone();
  const [loaded, setLoaded] = useState<LoadedFile>();
  const [chosenZone, setChosenZone] = useState<string>();
  const zone = chosenZone ?? accountZone;

  const { cancel: cancelCsv, load: loadCsv } = csvImport;
  const clear = useCallback(() => {
    setLoaded(undefined);
    setChosenZone(undefined);
    cancelCsv();
  }, [cancelCsv]);

  const fillFile = useMemo(
    () => (loaded && loaded.format !== 'generic' ? { text: loaded.text, format: loaded.format, zone } : undefined),
    [loaded, zone],
  );
  const fillImport = useFillImport(fillFile, clear);

  const chooseFile = async (chosen: File) => {
    const text = await chosen.text().then(withoutByteOrderMark, () => '');
    const format = recogniseFormat(text);
    if (format === 'generic' && !loadCsv(text)) {
      showToast(t('import.importFailed'), 'error');
      return;
    }
    setChosenZone(undefined);
    setLoaded({ text, format, recognised: format });
  };

  const changeFormat = (format: FileFormatId) => {
    if (!loaded) return;
    if (format === 'generic' && !loadCsv(loaded.text)) {
      showToast(t('import.importFailed'), 'error');
      return;
    }
    setLoaded({ ...loaded, format });
  };

  // A complete import of mapped rows forgets its file; the page returns to the chooser with it.
  useEffect(() => {
    if (loaded?.format === 'generic' && !csvImport.file) setLoaded(undefined);
  }, [loaded, csvImport.file]);

  const busy = csvImport.importing || fillImport.importing;
  const { file, parsed } = csvImport;
  return (
    <>
      <PageHeader title={t('pages.import')} description={t('import.description')} />
      <div className="mt-6 grid gap-4 lg:grid-cols-2">
        <ExportCard
          exporting={csvExport.exporting}
          progress={csvExport.progress}
          isOnline={isOnline}
          onExport={() => void csvExport.startExport()}
        />
        <ImportCard
          fileLoaded={loaded !== undefined}
          isOnline={isOnline}
          onFile={(chosen) => void chooseFile(chosen)}
        />
      </div>
      {/* Always in place, so that what a chosen file shows does not play the page's entrance
          motion, which would move the buttons under the trader's pointer. */}
      <div>
        {loaded && (
          <Card className="mt-4 flex flex-col gap-4 p-5">
            <div className="grid gap-3 sm:grid-cols-2">
              <FileFormatChoice
                value={loaded.format}
                recognised={loaded.recognised}
                disabled={busy}
                onChange={changeFormat}
              />
              {fillImport.read?.headerFound && !fillImport.read.statesZone && (
                <TimeZoneChoice value={zone} disabled={busy} onChange={setChosenZone} />
              )}
            </div>
            {fillImport.read && (
              <FillPreview
                read={fillImport.read}
                preview={fillImport.preview}
                previewFailure={fillImport.previewFailure}
                splitMarkets={fillImport.splitMarkets}
                importing={fillImport.importing}
                progress={fillImport.progress}
                canImport={fillImport.canImport}
                onCancel={clear}
                onImport={() => void fillImport.startImport()}
              />
            )}
          </Card>
        )}
        {loaded?.format === 'generic' && file && parsed && (
          <div className="mt-4">
            <ColumnMapper
              headers={file.headers}
              mapping={file.mapping}
              parsed={parsed}
              refused={csvImport.refused}
              importing={csvImport.importing}
              progress={csvImport.progress}
              stopped={csvImport.stopped}
              canImport={csvImport.canImport}
              onColumnChange={csvImport.setColumn}
              onCancel={clear}
              onImport={() => void csvImport.startImport()}
            />
          </div>
        )}
      </div>
    </>
  );
}
