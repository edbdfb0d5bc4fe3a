import type { Trade, TradeCloseRequest } from '../../api/trades';
import { typedNumber } from '../../shared/typedNumber';
import { readDecimal } from '../../shared/decimal';

/** How the trader says the trade ended; it only picks a proposed exit price and is never sent. */
export type CloseOutcome = 'tp' | 'sl' | 'manual';

function legTotal(trade: Trade, legType: string): number {
  return (trade.legs ?? [])
    .filter((leg) => leg.leg_type === legType)
    .reduce((sum, leg) => sum + (readDecimal(leg.quantity) ?? 0), 0);
}

/** Entry quantity minus exit quantity, never below 0; unreadable quantities are skipped. */
export function openQuantity(trade: Trade): number {
  return Math.max(0, legTotal(trade, 'entry') - legTotal(trade, 'exit'));
}

/**
 * The open quantity as the close form proposes it: plain decimal notation,
 * at most 8 decimals, no trailing zeros (0.1 + 0.2 − 0.1 shows 0.2); empty when nothing is open.
 */
export function formatQuantity(trade: Trade): string {
  const quantity = openQuantity(trade);
  if (quantity === 0) return '';
  if (Number.isInteger(quantity)) return quantity.toFixed(0);
  return quantity.toFixed(8).replace(/0+$/, '').replace(/\.$/, '');
}

/** Base and quote of a BASE/QUOTE symbol in upper case; empty for any other form. */
export function splitSymbol(symbol: string): { base: string; quote: string } {
  const parts = symbol.split('/');
  if (parts.length !== 2) return { base: '', quote: '' };
  return { base: (parts[0] ?? '').toUpperCase(), quote: (parts[1] ?? '').toUpperCase() };
}

export function isDollarCurrency(code: string): boolean {
  return code === 'USD' || code === 'USDT' || code === 'USDC';
}

export type ClosePnlInput = {
  side: string;
  entry: number;
  exit: number;
  quantity: number;
  contractSize?: number;
  fees?: number;
  symbol: string;
};

/**
 * The realised P&L the exit would bring, in dollars, as an estimate for the
 * close form. Leverage, margin, funding and earlier fees play no part; the
 * service's own figure is the one that counts.
 */
export function estimateClosePnl({ side, entry, exit, quantity, contractSize, fees, symbol }: ClosePnlInput): number {
  const size = quantity * (contractSize !== undefined && contractSize > 0 ? contractSize : 1);
  const short = side === 'short' || side === 'sell';
  let gross = (short ? entry - exit : exit - entry) * size;
  const { base, quote } = splitSymbol(symbol);
  // A dollar base quoted in another currency (USDT/TRY): the gross is in that currency.
  if (!isDollarCurrency(quote) && isDollarCurrency(base) && exit !== 0) gross /= exit;
  return gross - (fees !== undefined && Number.isFinite(fees) ? fees : 0);
}

export type ExitLegInput = {
  price: string;
  quantity: string;
  fees?: string;
  executed_at: string;
};

export type CloseExtras = {
  reflection?: string;
  followedPlan?: boolean;
  emotionId?: string;
};

export function buildTradeCloseRequest(exit: ExitLegInput, extras: CloseExtras = {}): TradeCloseRequest {
  const request: TradeCloseRequest = {
    price: exit.price,
    quantity: exit.quantity,
    fees: exit.fees ?? '0',
    executed_at: exit.executed_at,
  };
  const reflection = extras.reflection?.trim() ?? '';
  if (reflection !== '') request.journal = reflection;
  if (extras.followedPlan !== undefined) request.followed_plan = extras.followedPlan;
  if (extras.emotionId) request.emotion_id = extras.emotionId;
  return request;
}

/** The code of the first exit field that is no number the service takes, in the form's order. */
export function closeFieldCode(
  price: string,
  quantity: string,
  fees: string,
): 'leg_price' | 'leg_quantity' | 'leg_fees' | undefined {
  const above = (text: string) => (typedNumber(text) ?? 0) > 0;
  if (!above(price)) return 'leg_price';
  if (!above(quantity)) return 'leg_quantity';
  // Empty fees are sent empty and count as none.
  if (fees.trim() !== '' && !((typedNumber(fees) ?? -1) >= 0)) return 'leg_fees';
  return undefined;
}
