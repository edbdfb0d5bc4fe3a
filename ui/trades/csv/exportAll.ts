import type { Trade } from '../../api/trades';
import { TRADE_EXPORT_HEADER, tradeToCsvLine } from './exportCsv';

/** Reads every trade not in the trash in one call: `exportTrades` of the backup calls. */
export type TradeExportReader = () => Promise<Trade[]>;

/** Lines handed over at a time; each piece is one progress step. */
export const EXPORT_PIECE_TRADES = 1000;

/**
 * Reads the whole trade list with one call and hands the export's CSV text to
 * `write` in pieces of EXPORT_PIECE_TRADES lines, so no copy of the growing file
 * is kept here. `onProgress` hears the number of trades written after every piece.
 * A failed read fails the whole export before anything is written. Returns the
 * number of trades written.
 */
export async function exportAllTradesCsv(
  readAll: TradeExportReader,
  write: (piece: string) => void,
  onProgress: (written: number) => void = () => undefined,
): Promise<number> {
  const trades = await readAll();
  write(TRADE_EXPORT_HEADER);
  for (let start = 0; start < trades.length; start += EXPORT_PIECE_TRADES) {
    const piece = trades.slice(start, start + EXPORT_PIECE_TRADES);
    write(`\n${piece.map(tradeToCsvLine).join('\n')}`);
    onProgress(start + piece.length);
  }
  return trades.length;
}
