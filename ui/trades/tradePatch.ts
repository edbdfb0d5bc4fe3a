import type { LegPatch, TradeLeg, TradePatchRequest } from '../api/trades';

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

/** The editable texts of a leg; an absent planned level is the empty text. */
export type LegEdit = Required<
  Pick<{ [Key in keyof LegPatch]: string }, 'price' | 'quantity' | 'planned_sl' | 'planned_tp'>
>;

function text(value: string | number | null | undefined): string {
  return value == null ? '' : String(value);
}

export function legEditOf(leg: TradeLeg): LegEdit {
  return {
    price: text(leg.price),
    quantity: text(leg.quantity),
    planned_sl: text(leg.planned_sl),
    planned_tp: text(leg.planned_tp),
  };
}

/** One patch per edited leg whose texts differ from the stored ones, in leg order, with all four values. */
export function changedLegPatches(legs: readonly TradeLeg[], edits: Readonly<Record<string, LegEdit>>): LegPatch[] {
  const patches: LegPatch[] = [];
  for (const leg of legs) {
    const edit = edits[leg.id];
    if (!edit) continue;
    const stored = legEditOf(leg);
    const changed = (Object.keys(stored) as (keyof LegEdit)[]).some((key) => edit[key] !== stored[key]);
    if (changed) patches.push({ id: leg.id, ...edit });
  }
  return patches;
}
