import type { Trade } from '../../api/trades';
import { readDecimal } from '../../shared/decimal';
import { typedNumber } from '../../shared/typedNumber';
import { estimateClosePnl, formatQuantity, type CloseOutcome } from './closeTrade';

/** The levels the loaded trade was planned with, as the form offers them. */
export type Planned = { entryPrice: string; plannedSl: string; plannedTp: string; contractSize: string };

function text(value: string | number | null | undefined): string {
  return value == null ? '' : String(value);
}

/** The entry price (the average, else the first entry's), the first entry's planned levels and the contract size. */
export function plannedOf(loaded: Trade): Planned {
  const firstEntry = (loaded.legs ?? []).find((leg) => leg.leg_type === 'entry');
  return {
    entryPrice: text(loaded.avg_entry_price) || text(firstEntry?.price),
    plannedSl: text(firstEntry?.planned_sl),
    plannedTp: text(firstEntry?.planned_tp),
    contractSize: text(loaded.contract_size) || '1',
  };
}

/** What the form holds while the trader fills it in. */
export type CloseForm = {
  outcome: CloseOutcome;
  exitPrice: string;
  quantity: string;
  fees: string;
  executedAt: string;
  reflection: string;
  followedPlan: boolean;
  emotionId: string;
  planned: Planned;
};

/** The text fields the trader types into. */
export type CloseTextField = 'exitPrice' | 'quantity' | 'fees' | 'executedAt' | 'reflection' | 'emotionId';

export type CloseFormAction =
  | { type: 'choose'; outcome: CloseOutcome }
  | { type: 'type'; field: CloseTextField; value: string }
  | { type: 'followPlan'; followed: boolean }
  | { type: 'loaded'; trade: Trade };

/** The form for `trade` as it opens, its exit time `executedAt` on the account's clock. */
export function openCloseForm(trade: Trade, executedAt: string): CloseForm {
  return {
    outcome: 'manual',
    exitPrice: '',
    quantity: '',
    fees: '0',
    executedAt,
    reflection: '',
    followedPlan: trade.followed_plan ?? true,
    emotionId: trade.emotion_id ?? '',
    planned: { entryPrice: '', plannedSl: '', plannedTp: '', contractSize: '1' },
  };
}

/**
 * The form after one step of the trader's: choosing the take-profit or stop-loss outcome proposes
 * its planned level as the exit price when there is one; the loaded trade fills the open quantity
 * and the planned levels.
 */
export function closeFormReducer(form: CloseForm, action: CloseFormAction): CloseForm {
  switch (action.type) {
    case 'choose': {
      const level = { tp: form.planned.plannedTp, sl: form.planned.plannedSl, manual: '' }[action.outcome];
      return { ...form, outcome: action.outcome, exitPrice: level || form.exitPrice };
    }
    case 'type':
      return { ...form, [action.field]: action.value };
    case 'followPlan':
      return { ...form, followedPlan: action.followed };
    case 'loaded':
      return { ...form, quantity: formatQuantity(action.trade), planned: plannedOf(action.trade) };
  }
}

/** The key of the note under the outcomes when the chosen one has no planned level, else undefined. */
export function outcomeHintKey(form: CloseForm): 'trades.outcomeNoTp' | 'trades.outcomeNoSl' | undefined {
  if (form.outcome === 'tp' && !form.planned.plannedTp) return 'trades.outcomeNoTp';
  if (form.outcome === 'sl' && !form.planned.plannedSl) return 'trades.outcomeNoSl';
  return undefined;
}

export type Estimate = 'win' | 'loss' | 'breakeven';

/** Whether the exit as typed would win or lose, or undefined while the figures cannot say. */
export function estimateOf(trade: Trade, form: CloseForm): Estimate | undefined {
  const entry = readDecimal(form.planned.entryPrice);
  const exit = typedNumber(form.exitPrice);
  const size = typedNumber(form.quantity);
  if (entry === undefined || exit === undefined || size === undefined || size <= 0) return undefined;
  const pnl = estimateClosePnl({
    side: trade.side,
    entry,
    exit,
    quantity: size,
    contractSize: readDecimal(form.planned.contractSize),
    fees: typedNumber(form.fees),
    symbol: trade.symbol,
  });
  if (pnl > 0) return 'win';
  if (pnl < 0) return 'loss';
  return 'breakeven';
}
