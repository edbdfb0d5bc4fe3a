import type { LegCreateRequest, LegType, MarginType, MarketType, TradeCreateRequest } from '../api/trades';
import { chartLinkField, legField } from '../shared/fieldError';
import { toFixedExact } from '../shared/fixedPoint';
import { typedDecimal, typedNumber } from '../shared/typedNumber';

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

/** What the trade is, as typed: the same fields when it is entered and when it is corrected. */
export type TradeBasicsDraft = {
  market_type: MarketType;
  side: string;
  symbol: string;
  exchange: string;
  contract_size: string;
};

/** The trade's journal as typed; empty texts stand for none. */
export type TradeJournalDraft = {
  title: string;
  journal: string;
  emotion_id: string;
  strategy_id: string;
  tag_ids: string[];
  followed_plan: boolean;
};

/** The editable state of a new trade in the entry wizard. */
export type TradeDraft = TradeBasicsDraft &
  TradeJournalDraft & {
    legs: TradeLegDraft[];
    /** Kept while spot is chosen; sent only for futures. */
    futures: FuturesDraft;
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
  | 'leg_fees'
  | 'leg_planned_sl'
  | 'leg_planned_tp'
  | 'leverage'
  | 'funding_fees'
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

/** Whether the trader has changed anything since the wizard opened with `opening`. */
export function isDraftTouched(opening: TradeDraft, draft: TradeDraft): boolean {
  return JSON.stringify(opening) !== JSON.stringify(draft);
}

// Numbers are read as typed, with a decimal comma or point; "5,5" is 5.5, never 5 or 55.
function isPositiveNumber(text: string): boolean {
  const number = typedNumber(text);
  return number !== undefined && number > 0;
}

/** A field that may stay empty: then it passes, else it must hold a number meeting `rule`. */
function isBlankOr(text: string | undefined, rule: (number: number) => boolean): boolean {
  if (text === undefined || text.trim() === '') return true;
  const number = typedNumber(text);
  return number !== undefined && rule(number);
}

/** The first code a leg fails with, in the order its fields are shown. */
export function legCode(leg: TradeLegDraft): ValidationCode | undefined {
  if (!isPositiveNumber(leg.price)) return 'leg_price';
  if (!isPositiveNumber(leg.quantity)) return 'leg_quantity';
  if (leg.leg_type === 'entry' && !isBlankOr(leg.planned_sl, (level) => level > 0)) return 'leg_planned_sl';
  if (leg.leg_type === 'entry' && !isBlankOr(leg.planned_tp, (level) => level > 0)) return 'leg_planned_tp';
  if (!isBlankOr(leg.fees, (fees) => fees >= 0)) return 'leg_fees';
  if (leg.executed_at === '') return 'leg_executed_at';
  return undefined;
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
    const code = legCode(leg);
    if (code) return code;
  }
  if (draft.market_type === 'futures' && !(draft.futures.leverage >= 1)) return 'leverage';
  if (draft.market_type === 'futures' && !isBlankOr(draft.futures.funding_fees, () => true)) return 'funding_fees';
  if (draft.contract_size.trim() !== '' && !isPositiveNumber(draft.contract_size)) return 'contract_size';
  return undefined;
}

/** A broken rule, with the position of the refused leg for a leg's rule. */
export type DraftProblem = { code: ValidationCode; leg?: number };

/** The first rule the legs of `draft` break, naming the first refused leg. */
export function legsProblem(draft: TradeDraft): DraftProblem | undefined {
  const leg = draft.legs.findIndex((item) => legCode(item) !== undefined);
  if (leg >= 0) return { code: legCode(draft.legs[leg]!)!, leg };
  const code = validateLegs(draft);
  return code ? { code } : undefined;
}

const LEG_FIELD_CODES: Partial<Record<ValidationCode, string>> = {
  leg_price: 'price',
  leg_quantity: 'quantity',
  leg_fees: 'fees',
  leg_planned_sl: 'planned_sl',
  leg_planned_tp: 'planned_tp',
  leg_executed_at: 'executed_at',
};

/** The form field a problem refuses, if it is one field; `links` as typed, to find the refused one. */
export function problemField(problem: DraftProblem, links: readonly string[]): string | undefined {
  const legKey = LEG_FIELD_CODES[problem.code];
  if (legKey) return problem.leg === undefined ? undefined : legField(problem.leg, legKey);
  if (problem.code === 'chart_link_invalid') {
    const index = links.findIndex((link) => link.trim() !== '' && !isWebLink(link));
    return index < 0 ? undefined : chartLinkField(index);
  }
  return problem.code === 'legs' || problem.code === 'attachments_limit' ? undefined : problem.code;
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

/** A typed number as the service reads it ("12,5" as "12.5"); a text that is no number goes as typed. */
export function decimalText(typed: string): string {
  return typedDecimal(typed) ?? typed;
}

/** A leg as the service takes it, new or added in a correction. */
export function legRequest(leg: TradeLegDraft): LegCreateRequest {
  const request: LegCreateRequest = {
    leg_type: leg.leg_type,
    price: decimalText(leg.price),
    quantity: decimalText(leg.quantity),
    fees: leg.fees.trim() === '' ? '0' : decimalText(leg.fees),
    executed_at: leg.executed_at,
  };
  // Levels typed on a leg later switched to exit belong to no entry: they are dropped.
  if (leg.leg_type === 'entry') {
    if (leg.planned_sl?.trim()) request.planned_sl = decimalText(leg.planned_sl);
    if (leg.planned_tp?.trim()) request.planned_tp = decimalText(leg.planned_tp);
  }
  return request;
}

/** The create request of a draft; numbers go as the decimals typed, with a comma read as the decimal mark. */
export function buildTradeCreateRequest(draft: TradeDraft): TradeCreateRequest {
  const request: TradeCreateRequest = {
    market_type: draft.market_type,
    side: draft.side,
    symbol: draft.symbol.trim(),
    exchange: draft.exchange.trim(),
    contract_size: decimalText(draft.contract_size.trim()) || '1',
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
      funding_fees: draft.futures.funding_fees.trim() === '' ? '0' : decimalText(draft.futures.funding_fees),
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
  const entry = typedNumber(price);
  const stop = stopLoss ? typedNumber(stopLoss) : undefined;
  const target = takeProfit ? typedNumber(takeProfit) : undefined;
  if (entry === undefined || entry === 0 || stop === undefined || target === undefined) return undefined;
  const risk = Math.abs(entry - stop);
  if (risk === 0) return undefined;
  const ratio = Math.abs(target - entry) / risk;
  return Number.isFinite(ratio) ? toFixedExact(ratio, 4) : undefined;
}
