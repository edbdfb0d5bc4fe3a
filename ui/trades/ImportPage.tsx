import { useTranslation } from 'react-i18next';
import { usePageFrame } from '../frame/PageFrameContext';
import { PageHeader } from '../shared/PageHeader';
import { ColumnMapper } from './import/ColumnMapper';
import { ExportCard } from './import/ExportCard';
import { ImportCard } from './import/ImportCard';
import { useCsvExport } from './import/useCsvExport';
import { useCsvImport } from './import/useCsvImport';

/** Export of the whole journal to CSV, and import of trades from a CSV file through a column mapper. */
export function ImportPage() {
  const { t } = useTranslation();
  const { isOnline } = usePageFrame();
  const csvExport = useCsvExport();
  const csvImport = useCsvImport();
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
          fileLoaded={file !== undefined}
          isOnline={isOnline}
          onFile={(chosen) => void csvImport.chooseFile(chosen)}
        />
      </div>
      {file && parsed && (
        <div className="mt-4">
          <ColumnMapper
            headers={file.headers}
            mapping={file.mapping}
            parsed={parsed}
            importing={csvImport.importing}
            progress={csvImport.progress}
            stopped={csvImport.stopped}
            canImport={csvImport.canImport}
            onColumnChange={csvImport.setColumn}
            onCancel={csvImport.cancel}
            onImport={() => void csvImport.startImport()}
          />
        </div>
      )}
    </>
  );
}
