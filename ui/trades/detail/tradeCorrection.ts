import type { LegType, MarginType, MarketType, Trade, TradeLeg, TradePatchRequest } from '../../api/trades';
import { typedNumber } from '../../shared/typedNumber';
import {
  decimalText,
  legRequest,
  legsProblem,
  newLegDraft,
  SIDES,
  validateBasics,
  validateLinks,
  type DraftProblem,
  type TradeBasicsDraft,
  type TradeDraft,
  type TradeJournalDraft,
} from '../draft';
import { buildTradePatchRequest, changedLegPatches, legEditOf, type LegEdit } from './tradePatch';

/** Everything the detail panel lets a trader correct, as typed. */
export type CorrectionForm = TradeBasicsDraft &
  TradeJournalDraft & {
    leverage: string;
    margin_type: MarginType;
    links: string[];
    /** The editable texts per stored leg id. */
    legs: Record<string, LegEdit>;
    /** Stored legs the trader took out. */
    removed_leg_ids: string[];
    /** Legs added in this correction, after the kept ones. */
    new_legs: NewLegEdit[];
  };

/** A leg added in a correction: its type is chosen when it is added. */
export type NewLegEdit = LegEdit & { leg_type: LegType };

/** One leg of the trade as corrected: a kept stored leg (with its id) or an added one. */
export type CorrectedLeg = { leg_type: LegType; edit: LegEdit; stored?: TradeLeg; added?: number };

const DEFAULT_LEVERAGE = 10;

export function correctionFormOf(trade: Trade): CorrectionForm {
  return {
    market_type: trade.market_type,
    side: trade.side,
    symbol: trade.symbol,
    exchange: trade.exchange,
    contract_size: trade.contract_size ?? '1',
    leverage: String(trade.futures?.leverage ?? DEFAULT_LEVERAGE),
    margin_type: trade.futures?.margin_type ?? 'cross',
    title: trade.title ?? '',
    journal: trade.journal ?? '',
    emotion_id: trade.emotion_id ?? '',
    strategy_id: trade.strategy_id ?? '',
    tag_ids: [...(trade.tag_ids ?? [])],
    followed_plan: trade.followed_plan ?? false,
    links: [...(trade.chart_links ?? [])],
    legs: Object.fromEntries((trade.legs ?? []).map((leg) => [leg.id, legEditOf(leg)])),
    removed_leg_ids: [],
    new_legs: [],
  };
}

/** The legs as corrected, in the order the panel shows and the service counts them: kept, then added. */
export function correctedLegs(form: CorrectionForm, legs: readonly TradeLeg[]): CorrectedLeg[] {
  const kept = legs
    .filter((leg) => !form.removed_leg_ids.includes(leg.id))
    .map((leg): CorrectedLeg => ({ leg_type: leg.leg_type, edit: form.legs[leg.id] ?? legEditOf(leg), stored: leg }));
  const added = form.new_legs.map(({ leg_type, ...edit }, index): CorrectedLeg => ({ leg_type, edit, added: index }));
  return [...kept, ...added];
}

/** A new leg of `legType`, empty as in the wizard, at `now`. */
export function withNewLeg(form: CorrectionForm, legType: LegType, now: Date = new Date()): CorrectionForm {
  const draft = newLegDraft(legType, now);
  const leg: NewLegEdit = { ...draft, planned_sl: '', planned_tp: '' };
  return { ...form, new_legs: [...form.new_legs, leg] };
}

/** The form without one leg: a stored one is marked for removal, an added one dropped. */
export function withoutLeg(form: CorrectionForm, leg: CorrectedLeg): CorrectionForm {
  if (leg.stored) return { ...form, removed_leg_ids: [...form.removed_leg_ids, leg.stored.id] };
  return { ...form, new_legs: form.new_legs.filter((_, at) => at !== leg.added) };
}

/** The form with one field of one leg, stored or added, changed to `value`. */
export function withLegEdit(
  form: CorrectionForm,
  leg: CorrectedLeg,
  key: keyof LegEdit,
  value: string,
): CorrectionForm {
  if (leg.stored) return { ...form, legs: { ...form.legs, [leg.stored.id]: { ...leg.edit, [key]: value } } };
  return {
    ...form,
    new_legs: form.new_legs.map((added, at) => (at === leg.added ? { ...added, [key]: value } : added)),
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
    legs: correctedLegs(form, legs).map(({ leg_type, edit }) => ({ ...edit, leg_type })),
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

/**
 * The first rule of a new trade the corrected trade breaks, in the order the panel shows its
 * fields; a refused leg's position counts the corrected legs.
 */
export function correctionProblem(form: CorrectionForm, legs: readonly TradeLeg[]): DraftProblem | undefined {
  const draft = draftOf(form, legs);
  const basics = validateBasics(draft);
  if (basics) return { code: basics };
  const links = validateLinks(draft);
  return legsProblem(draft) ?? (links ? { code: links } : undefined);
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
 * ones dropped), every other field only when it differs from the stored trade, removed and added
 * legs when there are any, numbers as the service reads them.
 */
export function correctionPatch(trade: Trade, form: CorrectionForm): TradePatchRequest {
  const storedStrategy = trade.strategy_id ?? '';
  const request = buildTradePatchRequest({
    title: form.title,
    journal: form.journal,
    emotion_id: form.emotion_id || null,
    chart_links: form.links.map((link) => link.trim()).filter((link) => link !== ''),
    legs: changedLegPatches(
      (trade.legs ?? []).filter((leg) => !form.removed_leg_ids.includes(leg.id)),
      form.legs,
    ),
    ...(form.strategy_id !== storedStrategy && { strategy_id: form.strategy_id || null }),
    ...(!sameTags(form.tag_ids, trade.tag_ids ?? []) && { tag_ids: [...form.tag_ids] }),
    ...(form.followed_plan !== (trade.followed_plan ?? false) && { followed_plan: form.followed_plan }),
  });
  if (form.removed_leg_ids.length > 0) request.removed_leg_ids = [...form.removed_leg_ids];
  if (form.new_legs.length > 0) request.new_legs = form.new_legs.map(legRequest);
  return { ...instrumentChanges(trade, form), ...request };
}
