import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ApiError } from '../../api/apiError';
import { importFills, itemsPerRequest, MAX_FILLS_PER_IMPORT } from '../../api/imports';
import { usePageFrame } from '../../frame/PageFrameContext';
import { showToast } from '../../frame/toast';
import {
  fillBatches,
  sendFillBatches,
  splitMarkets,
  type FillImportSummary,
  type SplitMarket,
} from '../fills/fillBatches';
import type { ExchangeFormatId } from '../fills/fileFormats';
import { readFills, type ReadFills } from '../fills/readFills';
import type { ImportProgress } from './useCsvImport';

/** An exchange file loaded for import, and the zone its times are read in when it states none. */
export type FillFile = { text: string; format: ExchangeFormatId; zone: string };

export type FillImport = {
  read?: ReadFills;
  /** The preview of the file against the journal: what an import would do. */
  preview?: FillImportSummary;
  previewFailure?: string;
  /** The markets the preview reads in parts: its figures for them may differ on import. */
  splitMarkets: SplitMarket[];
  importing: boolean;
  progress?: ImportProgress;
  canImport: boolean;
  startImport: () => Promise<void>;
};

function failureText(error: unknown): string | undefined {
  return error instanceof ApiError ? error.message : undefined;
}

/**
 * Reads an exchange file, previews it with a dry run whenever the file, its format or
 * its zone change, and imports it in batches. `onDone` runs after a complete import.
 */
export function useFillImport(file: FillFile | undefined, onDone: () => void): FillImport {
  const { t } = useTranslation();
  const { bumpTrades, isOnline } = usePageFrame();
  const [preview, setPreview] = useState<{ of: ReadFills; summary?: FillImportSummary; failure?: string }>();
  const [importing, setImporting] = useState(false);
  const [progress, setProgress] = useState<ImportProgress>();
  const running = useRef(false);

  const read = useMemo(() => (file ? readFills(file.text, file.format, file.zone) : undefined), [file]);
  const batches = useMemo(() => {
    if (!read) return [];
    const fills = read.fills.map((entry) => entry.fill);
    return fillBatches(read.fills, itemsPerRequest(fills, MAX_FILLS_PER_IMPORT));
  }, [read]);

  const split = useMemo(() => splitMarkets(batches), [batches]);

  useEffect(() => {
    if (!read || read.fills.length === 0 || !isOnline) return;
    let current = true;
    sendFillBatches(batches, importFills, true).then(
      (summary) => current && setPreview({ of: read, summary }),
      (error: unknown) =>
        current && setPreview({ of: read, failure: failureText(error) ?? t('exchangeImport.outOfReach') }),
    );
    return () => {
      current = false;
    };
  }, [read, batches, isOnline, t]);

  const shown = preview && preview.of === read ? preview : undefined;

  const startImport = useCallback(async () => {
    if (!read || !isOnline || running.current) return;
    running.current = true;
    setImporting(true);
    setProgress({ done: 0, total: read.fills.length });
    try {
      const summary = await sendFillBatches(batches, importFills, false, (done) =>
        setProgress({ done, total: read.fills.length }),
      );
      const trades = summary.tradesCreated + summary.tradesContinued;
      if (summary.fillsNew > 0) bumpTrades();
      showToast(
        summary.fillsNew === 0
          ? t('exchangeImport.nothingNew')
          : t('exchangeImport.imported', { fills: summary.fillsNew, trades }),
        summary.fillsNew === 0 ? 'info' : 'success',
      );
      onDone();
    } catch (error) {
      // Batches before the failing one are stored; importing again skips their fills.
      bumpTrades();
      showToast(t('exchangeImport.failed', { message: failureText(error) ?? t('exchangeImport.outOfReach') }), 'error');
    } finally {
      running.current = false;
      setImporting(false);
      setProgress(undefined);
    }
  }, [read, batches, isOnline, bumpTrades, onDone, t]);

  return {
    read,
    preview: shown?.summary,
    previewFailure: shown?.failure,
    splitMarkets: split,
    importing,
    progress,
    canImport: read !== undefined && read.fills.length > 0 && isOnline && !importing && shown?.summary !== undefined,
    startImport,
  };
}
