import type { LegPatch, TradeLeg, TradePatchRequest } from '../../api/trades';
import { typedNumber } from '../../shared/typedNumber';
import { decimalText } from '../draft';

/** The changes of a save; a key left out is not sent, an emotion or strategy of null or "" is cleared. */
export type TradeChanges = {
  title?: string;
  journal?: string;
  followed_plan?: boolean;
  tag_ids?: string[];
  chart_links?: string[];
  emotion_id?: string | null;
  strategy_id?: string | null;
  legs?: LegPatch[];
};

export function buildTradePatchRequest(changes: TradeChanges): TradePatchRequest {
  const request: TradePatchRequest = {};
  if (changes.title !== undefined) request.title = changes.title;
  if (changes.journal !== undefined) request.journal = changes.journal;
  if (changes.followed_plan !== undefined) request.followed_plan = changes.followed_plan;
  if (changes.tag_ids !== undefined) request.tag_ids = changes.tag_ids;
  if (changes.chart_links !== undefined) request.chart_links = changes.chart_links;
  if (changes.emotion_id !== undefined) {
    if (changes.emotion_id) request.emotion_id = changes.emotion_id;
    else request.clear_emotion_id = true;
  }
  if (changes.strategy_id !== undefined) {
    if (changes.strategy_id) request.strategy_id = changes.strategy_id;
    else request.clear_strategy_id = true;
  }
  if (changes.legs !== undefined && changes.legs.length > 0) request.legs = changes.legs;
  return request;
}

/** The editable texts of a leg; an absent planned level is the empty text, the time a UTC ISO text. */
export type LegEdit = {
  price: string;
  quantity: string;
  planned_sl: string;
  planned_tp: string;
  fees: string;
  executed_at: string;
};

/** The four texts a corrected leg always carries. */
const LEVEL_KEYS = ['price', 'quantity', 'planned_sl', 'planned_tp'] as const;

function text(value: string | number | null | undefined): string {
  return value == null ? '' : String(value);
}

export function legEditOf(leg: TradeLeg): LegEdit {
  return {
    price: text(leg.price),
    quantity: text(leg.quantity),
    planned_sl: text(leg.planned_sl),
    planned_tp: text(leg.planned_tp),
    fees: text(leg.fees),
    executed_at: text(leg.executed_at),
  };
}

// Typed numbers compare by what they read as ("65000,50" is the stored 65000.5), times by instant.
function sameNumber(typed: string, stored: string): boolean {
  if (typed.trim() === '' || stored === '') return typed.trim() === stored;
  return typedNumber(typed) === typedNumber(stored);
}

function sameInstant(edited: string, stored: string): boolean {
  return Date.parse(edited) === Date.parse(stored);
}

/**
 * One patch per edited leg that differs from the stored one, in leg order: all four level texts
 * as the service reads them (a decimal comma as a point), fees and time only when they changed.
 */
export function changedLegPatches(legs: readonly TradeLeg[], edits: Readonly<Record<string, LegEdit>>): LegPatch[] {
  const patches: LegPatch[] = [];
  for (const leg of legs) {
    const edit = edits[leg.id];
    if (!edit) continue;
    const stored = legEditOf(leg);
    const levelsChanged = LEVEL_KEYS.some((key) => !sameNumber(edit[key], stored[key]));
    // Blank fees are none, as in the wizard.
    const fees = edit.fees.trim() === '' ? '0' : edit.fees.trim();
    const feesChanged = !sameNumber(fees, stored.fees);
    const timeChanged = !sameInstant(edit.executed_at, stored.executed_at);
    if (!levelsChanged && !feesChanged && !timeChanged) continue;
    const patch: LegPatch = { id: leg.id };
    for (const key of LEVEL_KEYS) patch[key] = decimalText(edit[key].trim());
    if (feesChanged) patch.fees = decimalText(fees);
    if (timeChanged) patch.executed_at = edit.executed_at;
    patches.push(patch);
  }
  return patches;
}
