import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { createTrade } from '../../api/trades';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import { readCsvHeaders, withoutByteOrderMark } from '../csv/csvText';
import { autoMapColumns, hasRequiredColumns, type ColumnMapping, type ImportField } from '../csv/importMapping';
import { parseImportRows, type ParsedImport } from '../csv/importRows';
import { rowsToSend, sendImportRows, type ImportFailure } from '../csv/importRun';

type LoadedFile = {
  text: string;
  headers: string[];
  mapping: ColumnMapping;
};

/** Where an import of the loaded file stopped, so that the next press goes on from there. */
export type StoppedImport = ImportFailure & {
  /** Trades created from this file so far. */
  imported: number;
};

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

// Each redraw of the page costs about as much as sending a row; four a second read as smooth
// and leave the sending at the speed of bare requests.
const kProgressIntervalMs = 250;

function throttled(report: (done: number) => void): (done: number) => void {
  let last = 0;
  return (done) => {
    const now = performance.now();
    if (now - last < kProgressIntervalMs) return;
    last = now;
    report(done);
  };
}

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
    try {
      // Parsed again now, so rows without a time take the moment of the import.
      const rows = rowsToSend(parseImportRows(file.text, file.mapping).rows, stopped?.rowNumber);
      if (rows.length === 0) {
        showToast(t('import.importFailed'), 'error');
        return;
      }
      setProgress({ done: 0, total: rows.length });
      const result = await sendImportRows(
        rows,
        createTrade,
        throttled((done) => setProgress({ done, total: rows.length })),
      );
      const imported = (stopped?.imported ?? 0) + result.created;
      // Created trades change every trade-bound screen, whether or not the run completed.
      if (result.created > 0) bumpTrades();
      if (result.failure) {
        setStopped({ ...result.failure, imported });
        showToast(t('import.importFailed'), 'error');
      } else {
        setFile(undefined);
        setStopped(undefined);
        showToast(t('import.imported', { count: imported }), 'success');
      }
    } finally {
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
