import { zoneOffsetAt } from '../../shared/zonedTime';

/**
 * Reading the values of exchange trade-history files: amounts written with their
 * asset, pairs written without a separator, sides in capitals, and times whose
 * zone the file states or the trader chooses.
 */

/** Quote assets that pairs written without a separator end with, longest first so USDT wins over USD. */
export const KNOWN_QUOTE_ASSETS: readonly string[] = [
  'FDUSD',
  'USDT',
  'USDC',
  'BUSD',
  'TUSD',
  'USDP',
  'BIDR',
  'IDRT',
  'DAI',
  'USD',
  'EUR',
  'GBP',
  'TRY',
  'BRL',
  'AUD',
  'JPY',
  'RUB',
  'UAH',
  'ZAR',
  'PLN',
  'RON',
  'ARS',
  'MXN',
  'BTC',
  'ETH',
  'BNB',
  'TRX',
  'XRP',
  'DOGE',
];

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)$/;

/** A plain decimal as text, without thousands separators or exponents; undefined for anything else. */
export function plainDecimal(text: string): string | undefined {
  const trimmed = text.trim().replace(/^\+/, '');
  return DECIMAL.test(trimmed) ? trimmed : undefined;
}

export type AssetAmount = { amount: string; asset?: string };

/** "0.01000000BTC" or "0.08 USDT" as amount and asset; a plain number has no asset. */
export function assetAmount(text: string): AssetAmount | undefined {
  const match = /^\s*([+-]?(?:\d+\.?\d*|\.\d+))\s*([A-Za-z][A-Za-z0-9]*)?\s*$/.exec(text);
  if (!match) return undefined;
  const [, amount = '', asset] = match;
  return asset === undefined ? { amount } : { amount, asset: asset.toUpperCase() };
}

/** A decimal without its sign: exchanges write fees paid as negative numbers. */
export function unsigned(amount: string): string {
  return amount.replace(/^[+-]/, '');
}

/**
 * A pair as BASE/QUOTE: "BTC/USDT", "BTC-USDT", "BTC-USDT-SWAP" and "BTC_USDT" by their
 * separator, "BTCUSDT" by the known quote asset it ends with. Undefined when no quote is known.
 */
export function pairSymbol(text: string): string | undefined {
  const upper = text.trim().toUpperCase();
  const parts = upper.split(/[/_-]/).filter((part) => part !== '');
  if (parts.length >= 2) return `${parts[0]}/${parts[1]}`;
  const quote = KNOWN_QUOTE_ASSETS.find((asset) => upper.endsWith(asset) && upper.length > asset.length);
  return quote === undefined ? undefined : `${upper.slice(0, -quote.length)}/${quote}`;
}

export type FillSide = 'buy' | 'sell';

/** BUY, Sell, "Open long", "Close short" and the like as the side of the execution. */
export function fillSide(text: string): FillSide | undefined {
  const word = text.trim().toLowerCase();
  if (word === 'buy' || word === 'open long' || word === 'close short') return 'buy';
  if (word === 'sell' || word === 'open short' || word === 'close long') return 'sell';
  return undefined;
}

/** Where a file's times are: a fixed offset from UTC in minutes, or a time zone of the calendar. */
export type TimeBasis = { offsetMinutes: number } | { zone: string };

/** The offset a header or a file's note states: "Date(UTC)", "Timestamp (UTC+0)", "Time Zone:UTC+8", "UTC-03:30". */
export function statedOffset(text: string): number | undefined {
  const match = /\bUTC\s*(?:([+-])\s*(\d{1,2})(?::?(\d{2}))?)?(?![\w])/i.exec(text);
  if (!match) return undefined;
  const [, sign, hours, minutes] = match;
  if (sign === undefined) return 0;
  const total = Number(hours) * 60 + Number(minutes ?? '0');
  return sign === '-' ? -total : total;
}

const LOCAL_TIME = /^(\d{2}|\d{4})-(\d{1,2})-(\d{1,2})[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?$/;

/** The offset of `zone` from UTC at the instant `utcMillis`, in minutes. */
function zoneOffsetMinutes(zone: string, utcMillis: number): number {
  return Math.round(zoneOffsetAt(utcMillis, zone) / 60000);
}

/**
 * A wall-clock time of a file ("2026-03-01 10:00:00", "26-03-01 10:00:00") read on the
 * given basis, as an ISO 8601 instant in UTC; undefined when the text is no such time.
 */
export function instantOf(text: string, basis: TimeBasis): string | undefined {
  const match = LOCAL_TIME.exec(text.trim());
  if (!match) return undefined;
  const [, year = '', month, day, hour, minute, second, millis] = match;
  const fullYear = year.length === 2 ? 2000 + Number(year) : Number(year);
  const wall = Date.UTC(
    fullYear,
    Number(month) - 1,
    Number(day),
    Number(hour),
    Number(minute),
    Number(second ?? '0'),
    Number((millis ?? '0').padEnd(3, '0')),
  );
  const written = new Date(wall);
  // Date.UTC carries a 31 February into March; a file's time must be a real one.
  if (written.getUTCMonth() !== Number(month) - 1 || written.getUTCDate() !== Number(day)) return undefined;
  if (Number(hour) > 23 || Number(minute) > 59 || Number(second ?? '0') > 59) return undefined;
  let offset: number;
  if ('zone' in basis) {
    // The offset at the wall time taken as UTC, corrected once for a change of offset in between.
    offset = zoneOffsetMinutes(basis.zone, wall);
    offset = zoneOffsetMinutes(basis.zone, wall - offset * 60000);
  } else {
    offset = basis.offsetMinutes;
  }
  const instant = new Date(wall - offset * 60000);
  return Number.isNaN(instant.getTime()) ? undefined : instant.toISOString();
}
