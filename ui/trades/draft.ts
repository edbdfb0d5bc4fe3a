import type { LegCreateRequest, LegType, MarginType, MarketType, TradeCreateRequest } from '../api/trades';
import { toFixedExact } from '../shared/fixedPoint';
import { readDecimal } from './decimal';

/** One execution as the trader types it; numbers stay the typed text. */
export type TradeLegDraft = {
  leg_type: LegType;
  price: string;
  quantity: string;
  fees: string;
  planned_sl?: string;
  planned_tp?: string;
  /** UTC ISO text; the screens show and edit it in local time. */
  executed_at: string;
};

export type FuturesDraft = {
  leverage: number;
  margin_type: MarginType;
  funding_fees: string;
};

/** The editable state of a new trade in the entry wizard. */
export type TradeDraft = {
  market_type: MarketType;
  side: string;
  symbol: string;
  exchange: string;
  contract_size: string;
  legs: TradeLegDraft[];
  /** Kept while spot is chosen; sent only for futures. */
  futures: FuturesDraft;
  title: string;
  journal: string;
  emotion_id: string;
  strategy_id: string;
  tag_ids: string[];
  followed_plan: boolean;
  /** As typed; blank rows are allowed and never sent. */
  chart_links: string[];
};

export type ValidationCode =
  | 'symbol'
  | 'exchange'
  | 'side'
  | 'legs'
  | 'leg_price'
  | 'leg_quantity'
  | 'leg_executed_at'
  | 'leverage'
  | 'contract_size'
  | 'attachments_limit'
  | 'chart_link_invalid';

export const MAX_CHART_LINKS = 5;

export const CONTRACT_SIZE_PRESETS = [
  { value: '1', labelKey: 'wizard.contractPresets.unit' },
  { value: '100000', labelKey: 'wizard.contractPresets.forex' },
  { value: '100', labelKey: 'wizard.contractPresets.gold' },
] as const;

export const SIDES: Readonly<Record<MarketType, readonly [string, string]>> = {
  spot: ['buy', 'sell'],
  futures: ['long', 'short'],
};

export function newLegDraft(legType: LegType, now: Date = new Date()): TradeLegDraft {
  return { leg_type: legType, price: '', quantity: '', fees: '0', executed_at: now.toISOString() };
}

export function defaultTradeDraft(now: Date = new Date()): TradeDraft {
  return {
    market_type: 'futures',
    side: 'long',
    symbol: 'BTC/USDT',
    exchange: 'Binance',
    contract_size: '1',
    legs: [newLegDraft('entry', now)],
    futures: { leverage: 10, margin_type: 'cross', funding_fees: '0' },
    title: '',
    journal: '',
    emotion_id: '',
    strategy_id: '',
    tag_ids: [],
    followed_plan: true,
    chart_links: [],
  };
}

function isPositiveNumber(text: string): boolean {
  const number = readDecimal(text);
  return number !== undefined && number > 0;
}

export function validateBasics(draft: TradeDraft): ValidationCode | undefined {
  if (draft.symbol.trim() === '') return 'symbol';
  if (draft.exchange.trim() === '') return 'exchange';
  if (!SIDES[draft.market_type].includes(draft.side)) return 'side';
  return undefined;
}

export function validateLegs(draft: TradeDraft): ValidationCode | undefined {
  if (draft.legs.length === 0) return 'legs';
  for (const leg of draft.legs) {
    if (!isPositiveNumber(leg.price)) return 'leg_price';
    if (!isPositiveNumber(leg.quantity)) return 'leg_quantity';
    if (leg.executed_at === '') return 'leg_executed_at';
  }
  if (draft.market_type === 'futures' && !(draft.futures.leverage >= 1)) return 'leverage';
  if (draft.contract_size.trim() !== '' && !isPositiveNumber(draft.contract_size)) return 'contract_size';
  return undefined;
}

export function isWebLink(text: string): boolean {
  const link = text.trim().toLowerCase();
  return link.startsWith('http://') || link.startsWith('https://');
}

export function validateLinks(draft: TradeDraft): ValidationCode | undefined {
  if (draft.chart_links.length > MAX_CHART_LINKS) return 'attachments_limit';
  if (draft.chart_links.some((link) => link.trim() !== '' && !isWebLink(link))) return 'chart_link_invalid';
  return undefined;
}

function legRequest(leg: TradeLegDraft): LegCreateRequest {
  const request: LegCreateRequest = {
    leg_type: leg.leg_type,
    price: leg.price,
    quantity: leg.quantity,
    fees: leg.fees === '' ? '0' : leg.fees,
    executed_at: leg.executed_at,
  };
  // Levels typed on a leg later switched to exit belong to no entry: they are dropped.
  if (leg.leg_type === 'entry') {
    if (leg.planned_sl) request.planned_sl = leg.planned_sl;
    if (leg.planned_tp) request.planned_tp = leg.planned_tp;
  }
  return request;
}

/** The create request of a draft; numbers go as typed, the service reads and checks them. */
export function buildTradeCreateRequest(draft: TradeDraft): TradeCreateRequest {
  const request: TradeCreateRequest = {
    market_type: draft.market_type,
    side: draft.side,
    symbol: draft.symbol.trim(),
    exchange: draft.exchange.trim(),
    contract_size: draft.contract_size.trim() || '1',
    followed_plan: draft.followed_plan,
    chart_links: draft.chart_links
      .map((link) => link.trim())
      .filter(isWebLink)
      .slice(0, MAX_CHART_LINKS),
    legs: draft.legs.map(legRequest),
  };
  if (draft.title !== '') request.title = draft.title;
  if (draft.journal !== '') request.journal = draft.journal;
  if (draft.emotion_id !== '') request.emotion_id = draft.emotion_id;
  if (draft.strategy_id !== '') request.strategy_id = draft.strategy_id;
  if (draft.tag_ids.length > 0) request.tag_ids = [...draft.tag_ids];
  if (draft.market_type === 'futures') {
    request.futures = {
      leverage: draft.futures.leverage,
      margin_type: draft.futures.margin_type,
      funding_fees: draft.futures.funding_fees || '0',
    };
  }
  return request;
}

/**
 * Planned reward-to-risk of an entry (|tp − price| ÷ |price − sl|) with four
 * decimals, or nothing when a value is missing, the price is 0 or there is no risk.
 * Distances are absolute: the levels' sides are not checked against the direction.
 */
export function plannedRewardRisk(price: string, stopLoss?: string, takeProfit?: string): string | undefined {
  const entry = readDecimal(price);
  const stop = stopLoss ? readDecimal(stopLoss) : undefined;
  const target = takeProfit ? readDecimal(takeProfit) : undefined;
  if (entry === undefined || entry === 0 || stop === undefined || target === undefined) return undefined;
  const risk = Math.abs(entry - stop);
  if (risk === 0) return undefined;
  const ratio = Math.abs(target - entry) / risk;
  return Number.isFinite(ratio) ? toFixedExact(ratio, 4) : undefined;
}
