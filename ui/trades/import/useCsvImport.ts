import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { createTrade } from '../../api/trades';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import { readCsvHeaders, withoutByteOrderMark } from '../csv/csvText';
import { autoMapColumns, hasRequiredColumns, type ColumnMapping, type ImportField } from '../csv/importMapping';
import { parseImportRows, type ParsedImport } from '../csv/importRows';
import { resumeAfterRun, rowsToSend, sendImportRows, type ImportResume } from '../csv/importRun';
import { pacedReport, type PacedReport } from '../csv/pacedReport';

type LoadedFile = {
  text: string;
  headers: string[];
  mapping: ColumnMapping;
};

/** Where an import of the loaded file stopped: the refused row and the rows created so far, which the next press skips. */
export type StoppedImport = ImportResume;

export type ImportProgress = { done: number; total: number };

export type CsvImport = {
  file?: LoadedFile;
  parsed?: ParsedImport;
  importing: boolean;
  progress?: ImportProgress;
  stopped?: StoppedImport;
  canImport: boolean;
  chooseFile: (file: File) => Promise<void>;
  setColumn: (field: ImportField, header: string | undefined) => void;
  cancel: () => void;
  startImport: () => Promise<void>;
};

// Four steps a second read as smooth and leave the sending at the speed of bare requests.
const kProgressIntervalMs = 250;

/**
 * The import's state: the loaded file with its column mapping, the run in
 * progress, and where a failed run stopped. A new file, Cancel or a complete
 * run forget the stopping point; nothing else does, so a second press never
 * sends a row that was already created.
 */
export function useCsvImport(): CsvImport {
  const { t } = useTranslation();
  const { bumpTrades, isOnline } = usePageFrame();
  const [file, setFile] = useState<LoadedFile>();
  const [stopped, setStopped] = useState<StoppedImport>();
  const [importing, setImporting] = useState(false);
  const [progress, setProgress] = useState<ImportProgress>();
  const running = useRef(false);

  const parsed = useMemo(() => (file ? parseImportRows(file.text, file.mapping) : undefined), [file]);

  const chooseFile = useCallback(
    async (chosen: File) => {
      const text = await chosen.text().then(withoutByteOrderMark, () => '');
      const headers = readCsvHeaders(text);
      if (headers.length === 0) {
        showToast(t('import.importFailed'), 'error');
        return;
      }
      setFile({ text, headers, mapping: autoMapColumns(headers) });
      setStopped(undefined);
    },
    [t],
  );

  const setColumn = useCallback((field: ImportField, header: string | undefined) => {
    setFile((current) => {
      if (!current) return current;
      const mapping = { ...current.mapping };
      if (header === undefined) delete mapping[field];
      else mapping[field] = header;
      return { ...current, mapping };
    });
  }, []);

  const cancel = useCallback(() => {
    setFile(undefined);
    setStopped(undefined);
  }, []);

  const startImport = useCallback(async () => {
    if (!file || !isOnline || running.current) return;
    running.current = true;
    setImporting(true);
    let pace: PacedReport<number> | undefined;
    try {
      // Parsed again now, so rows without a time take the moment of the import.
      const rows = rowsToSend(parseImportRows(file.text, file.mapping).rows, stopped?.createdRows);
      if (rows.length === 0) {
        showToast(t('import.importFailed'), 'error');
        return;
      }
      setProgress({ done: 0, total: rows.length });
      pace = pacedReport((done) => setProgress({ done, total: rows.length }), kProgressIntervalMs);
      const result = await sendImportRows(rows, createTrade, { onProgress: pace.report });
      // Created trades change every trade-bound screen, whether or not the run completed.
      if (result.createdRows.length > 0) bumpTrades();
      const resume = resumeAfterRun(stopped?.createdRows, result);
      if (resume) {
        setStopped(resume);
        showToast(t('import.importFailed'), 'error');
      } else {
        setFile(undefined);
        setStopped(undefined);
        showToast(
          t('import.imported', { count: (stopped?.createdRows.size ?? 0) + result.createdRows.length }),
          'success',
        );
      }
    } finally {
      pace?.stop();
      running.current = false;
      setImporting(false);
      setProgress(undefined);
    }
  }, [file, isOnline, stopped, bumpTrades, t]);

  const canImport =
    file !== undefined &&
    parsed !== undefined &&
    isOnline &&
    !importing &&
    hasRequiredColumns(file.mapping) &&
    parsed.rows.length > 0 &&
    parsed.unclosedQuoteRow === undefined;

  return { file, parsed, importing, progress, stopped, canImport, chooseFile, setColumn, cancel, startImport };
}
