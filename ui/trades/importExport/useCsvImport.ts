import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ApiError } from '../../api/apiError';
import { importTrades } from '../../api/imports';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import { readCsvHeaders } from '../csv/csvText';
import {
  ImportStopped,
  rowRequests,
  sendTradeBatches,
  type RefusedImportRow,
  type RowRequest,
} from '../csv/batchImport';
import { autoMapColumns, hasRequiredColumns, type ColumnMapping, type ImportField } from '../csv/importMapping';
import { parseImportRows, type ParsedImport } from '../csv/importRows';
import { pacedReport, type PacedReport } from '../csv/pacedReport';

type LoadedFile = {
  text: string;
  headers: string[];
  mapping: ColumnMapping;
};

/** Where an import stopped because the service was out of reach: the first row not known to be stored. */
export type StoppedImport = { rowNumber: number; message?: string };

export type ImportProgress = { done: number; total: number };

export type CsvImport = {
  file?: LoadedFile;
  parsed?: ParsedImport;
  /** The rows the service refuses, found by a preview before anything is stored. */
  refused: RefusedImportRow[];
  importing: boolean;
  progress?: ImportProgress;
  stopped?: StoppedImport;
  canImport: boolean;
  /** Loads a file's text for mapping; false when it has no header line. */
  load: (text: string) => boolean;
  setColumn: (field: ImportField, header: string | undefined) => void;
  cancel: () => void;
  startImport: () => Promise<void>;
};

// Four steps a second read as smooth.
const PROGRESS_INTERVAL_MS = 250;

// Rows without a time are known by the file's text, not by the moment they are sent.
const NO_TIME = new Date(0);

/** The requests of a file's rows, and whether a row has no time (it takes the moment of reading). */
function requestsOf(file: LoadedFile, now?: Date): { requests: RowRequest[]; timeless: boolean } {
  const asWritten = parseImportRows(file.text, file.mapping, NO_TIME).rows;
  const noTime = NO_TIME.toISOString();
  return {
    requests: rowRequests(parseImportRows(file.text, file.mapping, now).rows, asWritten),
    timeless: asWritten.some(({ row }) => row.executed_at === noTime),
  };
}

/**
 * The import of any CSV through a column mapping: the loaded file, a preview (a dry
 * run) naming the rows the service refuses, and the import of the other rows in
 * batches. Every row carries a source id made from its content, so importing the same
 * file again, or again after a failure, creates nothing twice.
 */
export function useCsvImport(): CsvImport {
  const { t } = useTranslation();
  const { bumpTrades, isOnline } = usePageFrame();
  const [file, setFile] = useState<LoadedFile>();
  const [stopped, setStopped] = useState<StoppedImport>();
  const [preview, setPreview] = useState<{ of: LoadedFile; refused: RefusedImportRow[] }>();
  const [importing, setImporting] = useState(false);
  const [progress, setProgress] = useState<ImportProgress>();
  const running = useRef(false);

  const parsed = useMemo(() => (file ? parseImportRows(file.text, file.mapping) : undefined), [file]);

  // The preview running for a file: an import pressed meanwhile waits for it instead of
  // storing beside it, and leaves out the rows it names.
  const previewRun = useRef<{
    of: LoadedFile;
    read: ReturnType<typeof requestsOf>;
    refused: Promise<RefusedImportRow[]>;
  }>(undefined);

  useEffect(() => {
    if (!file || !isOnline || !hasRequiredColumns(file.mapping)) return;
    const read = requestsOf(file);
    if (read.requests.length === 0) return;
    let current = true;
    const refused = sendTradeBatches(read.requests, importTrades, true).then(
      (summary) => summary.refused,
      (): RefusedImportRow[] => [],
    );
    previewRun.current = { of: file, read, refused };
    void refused.then((rows) => current && setPreview({ of: file, refused: rows }));
    return () => {
      current = false;
    };
  }, [file, isOnline]);

  const refused = useMemo(() => (preview && preview.of === file ? preview.refused : []), [preview, file]);

  const load = useCallback((text: string) => {
    const headers = readCsvHeaders(text);
    if (headers.length === 0) return false;
    setFile({ text, headers, mapping: autoMapColumns(headers) });
    setStopped(undefined);
    return true;
  }, []);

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
    const run = previewRun.current?.of === file ? previewRun.current : undefined;
    const previewed = run ? await run.refused : refused;
    const known = new Set(previewed.map((row) => row.rowNumber));
    // Rows without a time take the moment of the import: then the file is read again.
    const read = run && !run.read.timeless ? run.read : requestsOf(file, new Date());
    const requests = read.requests.filter((entry) => !known.has(entry.rowNumber));
    try {
      if (requests.length === 0) {
        showToast(t('import.importFailed'), 'error');
        return;
      }
      setProgress({ done: 0, total: requests.length });
      pace = pacedReport((count) => setProgress({ done: count, total: requests.length }), PROGRESS_INTERVAL_MS);
      const report = pace.report;
      const summary = await sendTradeBatches(requests, importTrades, false, report);
      if (summary.created > 0) bumpTrades();
      setFile(undefined);
      setStopped(undefined);
      showToast(t('import.imported', { count: summary.created }), 'success');
    } catch (error) {
      // The batches before the stop are stored; importing again skips them by their source ids.
      const resumeAt = error instanceof ImportStopped ? error.resumeAt : 0;
      const failure = error instanceof ImportStopped ? error.failure : error;
      // Batches sent beside the failing one may be stored too.
      bumpTrades();
      setStopped({
        rowNumber: requests[resumeAt]?.rowNumber ?? 1,
        message: failure instanceof ApiError ? failure.message : undefined,
      });
      showToast(t('import.importFailed'), 'error');
    } finally {
      pace?.stop();
      running.current = false;
      setImporting(false);
      setProgress(undefined);
    }
  }, [file, isOnline, refused, bumpTrades, t]);

  const canImport =
    file !== undefined &&
    parsed !== undefined &&
    isOnline &&
    !importing &&
    hasRequiredColumns(file.mapping) &&
    parsed.rows.length > refused.length &&
    parsed.unclosedQuoteRow === undefined;

  return { file, parsed, refused, importing, progress, stopped, canImport, load, setColumn, cancel, startImport };
}
