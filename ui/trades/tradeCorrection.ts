import type { MarginType, MarketType, Trade, TradeLeg, TradePatchRequest } from '../api/trades';
import { typedNumber } from '../shared/typedNumber';
import {
  decimalText,
  legCode,
  SIDES,
  validateBasics,
  validateLegs,
  validateLinks,
  type TradeDraft,
  type ValidationCode,
} from './draft';
import { buildTradePatchRequest, changedLegPatches, legEditOf, type LegEdit } from './tradePatch';

/** Everything the detail panel lets a trader correct, as typed. */
export type CorrectionForm = {
  market_type: MarketType;
  side: string;
  symbol: string;
  exchange: string;
  contract_size: string;
  leverage: string;
  margin_type: MarginType;
  title: string;
  journal: string;
  emotion_id: string;
  strategy_id: string;
  tag_ids: string[];
  followed_plan: boolean;
  links: string[];
  /** The editable texts per leg id. */
  legs: Record<string, LegEdit>;
};

const kDefaultLeverage = 10;

export function correctionFormOf(trade: Trade): CorrectionForm {
  return {
    market_type: trade.market_type,
    side: trade.side,
    symbol: trade.symbol,
    exchange: trade.exchange,
    contract_size: trade.contract_size ?? '1',
    leverage: String(trade.futures?.leverage ?? kDefaultLeverage),
    margin_type: trade.futures?.margin_type ?? 'cross',
    title: trade.title ?? '',
    journal: trade.journal ?? '',
    emotion_id: trade.emotion_id ?? '',
    strategy_id: trade.strategy_id ?? '',
    tag_ids: [...(trade.tag_ids ?? [])],
    followed_plan: trade.followed_plan ?? false,
    links: [...(trade.chart_links ?? [])],
    legs: Object.fromEntries((trade.legs ?? []).map((leg) => [leg.id, legEditOf(leg)])),
  };
}

/** A market chosen afresh starts its side afresh, as in the wizard. */
export function withMarket(form: CorrectionForm, market: MarketType): CorrectionForm {
  if (form.market_type === market) return form;
  return { ...form, market_type: market, side: SIDES[market][0] };
}

/** The form as a wizard draft, so a correction meets the very rules of a new trade. */
function draftOf(form: CorrectionForm, legs: readonly TradeLeg[]): TradeDraft {
  return {
    market_type: form.market_type,
    side: form.side,
    symbol: form.symbol,
    exchange: form.exchange,
    contract_size: form.contract_size,
    legs: legs.map((leg) => {
      const edit = form.legs[leg.id] ?? legEditOf(leg);
      return { ...edit, leg_type: leg.leg_type };
    }),
    futures: { leverage: typedNumber(form.leverage) ?? 0, margin_type: form.margin_type, funding_fees: '0' },
    title: form.title,
    journal: form.journal,
    emotion_id: form.emotion_id,
    strategy_id: form.strategy_id,
    tag_ids: form.tag_ids,
    followed_plan: form.followed_plan,
    chart_links: form.links,
  };
}

export type CorrectionProblem = {
  code: ValidationCode;
  /** The position of the refused leg in the trade's legs, when a leg is refused. */
  leg?: number;
};

/** The first rule of a new trade the corrected trade breaks, in the order the panel shows its fields. */
export function correctionProblem(form: CorrectionForm, legs: readonly TradeLeg[]): CorrectionProblem | undefined {
  const draft = draftOf(form, legs);
  const basics = validateBasics(draft);
  if (basics) return { code: basics };
  const leg = draft.legs.findIndex((item) => legCode(item) !== undefined);
  if (leg >= 0) return { code: legCode(draft.legs[leg]!)!, leg };
  const rest = validateLegs(draft) ?? validateLinks(draft);
  return rest ? { code: rest } : undefined;
}

function sameTags(a: readonly string[], b: readonly string[]): boolean {
  return [...a].sort().join('\n') === [...b].sort().join('\n');
}

/** The market, side, instrument and futures keys that differ from the stored trade. */
function instrumentChanges(trade: Trade, form: CorrectionForm): TradePatchRequest {
  const request: TradePatchRequest = {};
  if (form.market_type !== trade.market_type) request.market_type = form.market_type;
  if (form.side !== trade.side) request.side = form.side;
  if (form.symbol.trim() !== trade.symbol) request.symbol = form.symbol.trim();
  if (form.exchange.trim() !== trade.exchange) request.exchange = form.exchange.trim();
  const size = decimalText(form.contract_size.trim()) || '1';
  if (typedNumber(size) !== typedNumber(trade.contract_size ?? '1')) request.contract_size = size;
  if (form.market_type === 'futures') {
    const leverage = decimalText(form.leverage.trim());
    const stored = trade.market_type === 'futures' ? trade.futures : null;
    if (!stored || typedNumber(leverage) !== stored.leverage || form.margin_type !== stored.margin_type) {
      // The settings are replaced whole: the funding fees go along as they are.
      request.futures = {
        leverage,
        margin_type: form.margin_type,
        funding_fees: stored?.funding_fees ?? '0',
      };
    }
  }
  return request;
}

/**
 * The correction to send: title, notes, emotion and links on every save (links trimmed, empty
 * ones dropped), every other field only when it differs from the stored trade, numbers as the
 * service reads them.
 */
export function correctionPatch(trade: Trade, form: CorrectionForm): TradePatchRequest {
  const storedStrategy = trade.strategy_id ?? '';
  const request = buildTradePatchRequest({
    title: form.title,
    journal: form.journal,
    emotion_id: form.emotion_id || null,
    chart_links: form.links.map((link) => link.trim()).filter((link) => link !== ''),
    legs: changedLegPatches(trade.legs ?? [], form.legs),
    ...(form.strategy_id !== storedStrategy && { strategy_id: form.strategy_id || null }),
    ...(!sameTags(form.tag_ids, trade.tag_ids ?? []) && { tag_ids: [...form.tag_ids] }),
    ...(form.followed_plan !== (trade.followed_plan ?? false) && { followed_plan: form.followed_plan }),
  });
  return { ...instrumentChanges(trade, form), ...request };
}
