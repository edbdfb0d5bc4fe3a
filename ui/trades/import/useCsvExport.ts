import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getAnalyticsSummary } from '../../api/analytics';
import { listTrades } from '../../api/trades';
import { showToast } from '../../frame/toast';
import { downloadTextFile } from '../csv/downloadTextFile';
import { exportFileName } from '../csv/exportCsv';
import { exportAllTradesCsv } from '../csv/exportPaging';

export type ExportProgress = { done: number; total?: number };

export type CsvExport = {
  exporting: boolean;
  progress?: ExportProgress;
  startExport: () => Promise<void>;
};

/** The export: every trade, page after page, saved as one CSV download. */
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
    // The list tells no total; the summary's count of all trades does, read beside the first page.
    // Without it the bar just runs.
    let finished = false;
    let done = 0;
    let total: number | undefined;
    void getAnalyticsSummary().then(
      (summary) => {
        if (finished || typeof summary.all_trades !== 'number') return;
        total = summary.all_trades;
        setProgress({ done, total });
      },
      () => undefined,
    );
    try {
      const { text, count } = await exportAllTradesCsv(listTrades, (written) => {
        done = written;
        setProgress({ done, total });
      });
      downloadTextFile(exportFileName(new Date()), text);
      showToast(t('import.exported', { count }), 'success');
    } catch {
      showToast(t('import.exportFailed'), 'error');
    } finally {
      finished = true;
      running.current = false;
      setExporting(false);
      setProgress(undefined);
    }
  }, [t]);

  return { exporting, progress, startExport };
}
