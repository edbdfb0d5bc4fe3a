import { splitCsvLine, splitCsvRecords } from '../csv/csvText';
import {
  assetAmount,
  fillSide,
  instantOf,
  pairSymbol,
  plainDecimal,
  statedOffset,
  unsigned,
  type FillSide,
  type TimeBasis,
} from './exchangeValues';

/** The exchange files the import page reads without a column mapping. */
export type ExchangeFormatId = 'binanceSpot' | 'binanceFutures' | 'bybit' | 'okx';
export type FileFormatId = 'generic' | ExchangeFormatId;

export const FILE_FORMATS: readonly FileFormatId[] = ['generic', 'binanceSpot', 'binanceFutures', 'bybit', 'okx'];

/** One execution read from a file, every value as the service takes it. */
export type FillValues = {
  symbol: string;
  market_type: 'spot' | 'futures';
  exchange: string;
  side: FillSide;
  price: string;
  quantity: string;
  fee: string;
  fee_asset: string;
  executed_at: string;
};

/** Why a row of an exchange file cannot be read; each has a text in the dictionaries. */
export type RowProblem = 'pair' | 'side' | 'price' | 'quantity' | 'fee' | 'time' | 'contracts';

/** A row read: its fill and the exchange's id of it when the file has one, a problem, or nothing to import (a transfer). */
export type ReadRow = { fill: FillValues; tradeId?: string } | { problem: RowProblem } | 'skip';

/** The cells of one row by header name (compared without regard to case); empty when absent. */
export type RowCells = (...names: string[]) => string;

type ExchangeFormat = {
  id: ExchangeFormatId;
  /** True for the header line of this exchange's file (lower-cased cells). */
  recognises: (headers: ReadonlySet<string>) => boolean;
  /** The zone the file states in its header or the lines above it; none when its times carry no zone. */
  statedBasis: (headerLine: string, preamble: readonly string[]) => TimeBasis | undefined;
  readRow: (cell: RowCells, basis: TimeBasis) => ReadRow;
};

const hasAll = (headers: ReadonlySet<string>, ...names: string[]) => names.every((name) => headers.has(name));

function basisFrom(...texts: string[]): TimeBasis | undefined {
  for (const text of texts) {
    const offset = statedOffset(text);
    if (offset !== undefined) return { offsetMinutes: offset };
  }
  return undefined;
}

/** The common checks of a fill; `fee` already in its asset. */
function fillOf(values: {
  pair: string;
  market: 'spot' | 'futures';
  exchange: string;
  side: string;
  price: string;
  quantity: string;
  fee?: { amount: string; asset?: string };
  time: string;
  basis: TimeBasis;
}): ReadRow {
  const symbol = pairSymbol(values.pair);
  if (symbol === undefined) return { problem: 'pair' };
  const side = fillSide(values.side);
  if (side === undefined) return { problem: 'side' };
  const price = plainDecimal(values.price);
  if (price === undefined || Number(price) <= 0) return { problem: 'price' };
  const quantity = plainDecimal(values.quantity);
  if (quantity === undefined || Number(quantity) <= 0) return { problem: 'quantity' };
  const fee = values.fee;
  if (fee === undefined || plainDecimal(fee.amount) === undefined || fee.asset === undefined) return { problem: 'fee' };
  const executedAt = instantOf(values.time, values.basis);
  if (executedAt === undefined) return { problem: 'time' };
  return {
    fill: {
      symbol,
      market_type: values.market,
      exchange: values.exchange,
      side,
      price,
      quantity,
      fee: unsigned(fee.amount),
      fee_asset: fee.asset,
      executed_at: executedAt,
    },
  };
}

/** "0.001BTC", or a plain "0.001" with the asset of a column of its own. */
function feeOf(
  text: string,
  assetColumn: string,
  fallbackAsset?: string,
): { amount: string; asset?: string } | undefined {
  const fee = assetAmount(text);
  if (fee === undefined) return undefined;
  const asset = fee.asset ?? (assetColumn.trim() === '' ? fallbackAsset : assetColumn.trim().toUpperCase());
  return asset === undefined ? { amount: fee.amount } : { amount: fee.amount, asset };
}

const quoteOf = (pair: string) => pairSymbol(pair)?.split('/')[1];
const baseOf = (pair: string) => pairSymbol(pair)?.split('/')[0];
const withTradeId = (row: ReadRow, tradeId: string): ReadRow =>
  typeof row === 'object' && 'fill' in row && tradeId !== '' ? { ...row, tradeId } : row;

const binanceSpot: ExchangeFormat = {
  id: 'binanceSpot',
  // Older files: Date(UTC),Pair,Side,Price,Executed,Amount,Fee; newer: Date(UTC),Market,Type,Price,Amount,Total,Fee,Fee Coin.
  recognises: (h) =>
    h.has('date(utc)') && h.has('price') && (h.has('pair') || h.has('market')) && (h.has('executed') || h.has('total')),
  statedBasis: (header) => basisFrom(header),
  readRow: (cell, basis) => {
    const pair = cell('Pair', 'Market');
    const quantity = assetAmount(cell('Executed') !== '' ? cell('Executed') : cell('Amount'));
    return fillOf({
      pair,
      market: 'spot',
      exchange: 'Binance',
      side: cell('Side', 'Type'),
      price: cell('Price'),
      quantity: quantity?.amount ?? '',
      fee: feeOf(cell('Fee'), cell('Fee Coin')),
      time: cell('Date(UTC)'),
      basis,
    });
  },
};

const binanceFutures: ExchangeFormat = {
  id: 'binanceFutures',
  recognises: (h) => hasAll(h, 'symbol', 'side', 'price', 'quantity', 'realized profit'),
  statedBasis: (header) => basisFrom(header),
  readRow: (cell, basis) => {
    const pair = cell('Symbol');
    const row = fillOf({
      pair,
      market: 'futures',
      exchange: 'Binance',
      side: cell('Side'),
      price: cell('Price'),
      quantity: cell('Quantity'),
      // USDⓈ-M fees are paid in the margin asset, the pair's quote, unless the cell names another.
      fee: feeOf(cell('Fee'), '', quoteOf(pair)),
      time: cell('Date(UTC)', 'Time(UTC)', 'Time'),
      basis,
    });
    return withTradeId(row, cell('Trade ID'));
  },
};

const bybit: ExchangeFormat = {
  id: 'bybit',
  // Spot: Spot Pairs,Order Type,Direction,Filled Value,Filled Price,Filled Quantity,Fees,Transaction ID,Order No.,Timestamp (UTC+0)
  // Derivatives: Contracts,Order No,Transaction Time(UTC+0),Leverage,Direction,Order Type,Filled Type,Filled Qty,Filled Price,...
  recognises: (h) =>
    hasAll(h, 'direction', 'filled price', 'transaction id') && (h.has('spot pairs') || h.has('contracts')),
  statedBasis: (header) => basisFrom(header),
  readRow: (cell, basis) => {
    const spot = cell('Spot Pairs') !== '';
    if (!spot && cell('Filled Type').toLowerCase() === 'funding') return 'skip';
    const pair = spot ? cell('Spot Pairs') : cell('Contracts');
    const side = fillSide(cell('Direction'));
    // Bybit takes a spot fee from the asset received: the base on a buy, the quote on a sell.
    const received = side === 'buy' ? baseOf(pair) : quoteOf(pair);
    const row = fillOf({
      pair,
      market: spot ? 'spot' : 'futures',
      exchange: 'Bybit',
      side: cell('Direction'),
      price: cell('Filled Price'),
      quantity: spot ? cell('Filled Quantity') : cell('Filled Qty'),
      fee: feeOf(spot ? cell('Fees') : cell('Fees Paid'), '', spot ? received : quoteOf(pair)),
      time: spot ? cell('Timestamp (UTC+0)', 'Timestamp (UTC)') : cell('Transaction Time(UTC+0)', 'Transaction Time'),
      basis,
    });
    return withTradeId(row, cell('Transaction ID'));
  },
};

const OKX_FUTURES = new Set(['perpetual', 'futures', 'swap', 'expiry futures', 'perpetual futures']);

const okx: ExchangeFormat = {
  id: 'okx',
  // The header follows a line such as "UID:…,Account Type:Main,Time Zone:UTC+8".
  recognises: (h) => hasAll(h, 'order id', 'trade type', 'symbol', 'action', 'amount', 'trading unit', 'filled price'),
  statedBasis: (header, preamble) => basisFrom(...preamble, header),
  readRow: (cell, basis) => {
    const type = cell('Trade Type').toLowerCase();
    if (type !== 'spot' && !OKX_FUTURES.has(type)) return 'skip';
    const pair = cell('Symbol');
    const unit = cell('Trading Unit').toUpperCase();
    if (unit === 'CONT' || unit === 'CONTRACTS') return { problem: 'contracts' };
    // A spot fill is written once per asset; the row in the quote asset is the other half of it.
    if (unit !== '' && unit === quoteOf(pair)) return 'skip';
    const row = fillOf({
      pair,
      market: type === 'spot' ? 'spot' : 'futures',
      exchange: 'OKX',
      side: cell('Action'),
      price: cell('Filled Price'),
      quantity: unsigned(cell('Amount')),
      fee: feeOf(cell('Fee'), cell('Fee Unit')),
      time: cell('Time'),
      basis,
    });
    return withTradeId(row, cell('id'));
  },
};

export const EXCHANGE_FORMATS: readonly ExchangeFormat[] = [binanceSpot, binanceFutures, bybit, okx];

export function exchangeFormat(id: ExchangeFormatId): ExchangeFormat {
  return EXCHANGE_FORMATS.find((format) => format.id === id) as ExchangeFormat;
}

// An exchange's header is among the first lines; lines above it are notes such as the time zone.
const HEADER_SEARCH_LINES = 3;

/** The lines of a file: its records, blank ones dropped. */
export function fileLines(text: string): string[] {
  return splitCsvRecords(text.trim()).records.filter((record) => record.trim() !== '');
}

function headerSet(line: string): Set<string> {
  return new Set(splitCsvLine(line).map((cell) => cell.trim().toLowerCase()));
}

/** Where the header of `format` is among the first lines; -1 when it is not there. */
export function headerLineOf(lines: readonly string[], format: ExchangeFormat): number {
  for (let i = 0; i < Math.min(HEADER_SEARCH_LINES, lines.length); i++)
    if (format.recognises(headerSet(lines[i] ?? ''))) return i;
  return -1;
}

/** The format of a file recognised from its header line; "generic" when no exchange's header is there. */
export function recogniseFormat(text: string): FileFormatId {
  const lines = fileLines(text).slice(0, HEADER_SEARCH_LINES);
  return EXCHANGE_FORMATS.find((format) => headerLineOf(lines, format) >= 0)?.id ?? 'generic';
}
