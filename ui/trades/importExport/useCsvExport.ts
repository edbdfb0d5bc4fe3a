import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getAnalyticsSummary } from '../../api/analytics';
import { exportTrades } from '../../api/backup';
import { showToast } from '../../frame/toast';
import { CSV_FILE_TYPE, downloadTextFile } from '../../shared/downloadTextFile';
import { exportFileName } from '../csv/exportCsv';
import { exportAllTradesCsv } from '../csv/exportAll';
import { pacedReport } from '../csv/pacedReport';
import { textFileWriter } from '../csv/textFile';

export type ExportProgress = { done: number; total?: number };

export type CsvExport = {
  exporting: boolean;
  progress?: ExportProgress;
  startExport: () => Promise<void>;
};

// Four steps a second read as smooth; a redraw per page would slow a long export.
const PROGRESS_INTERVAL_MS = 250;

/** The export: every trade, read in one call, saved as one CSV download. */
export function useCsvExport(): CsvExport {
  const { t } = useTranslation();
  const [exporting, setExporting] = useState(false);
  const [progress, setProgress] = useState<ExportProgress>();
  const running = useRef(false);

  const startExport = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setExporting(true);
    setProgress({ done: 0 });
    // The export tells no total; the summary's count of all trades does, read beside it.
    // Without it the bar just runs.
    let finished = false;
    let done = 0;
    let total: number | undefined;
    const pace = pacedReport((written: number) => setProgress({ done: written, total }), PROGRESS_INTERVAL_MS);
    void getAnalyticsSummary().then(
      (summary) => {
        if (finished || typeof summary.all_trades !== 'number') return;
        total = summary.all_trades;
        pace.report(done);
      },
      () => undefined,
    );
    try {
      const file = textFileWriter();
      const count = await exportAllTradesCsv(exportTrades, file.write, (written) => {
        done = written;
        pace.report(done);
      });
      downloadTextFile(exportFileName(new Date()), file.toBlob(CSV_FILE_TYPE));
      showToast(t('import.exported', { count }), 'success');
    } catch {
      showToast(t('import.exportFailed'), 'error');
    } finally {
      finished = true;
      pace.stop();
      running.current = false;
      setExporting(false);
      setProgress(undefined);
    }
  }, [t]);

  return { exporting, progress, startExport };
}
