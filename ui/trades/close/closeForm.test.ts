import { describe, expect, it } from 'vitest';
import { leg, trade } from '../../test/fakeService';
import { closeFormReducer, estimateOf, openCloseForm, outcomeHintKey, plannedOf, type CloseForm } from './closeForm';

const planned = { entryPrice: '100', plannedSl: '90', plannedTp: '120', contractSize: '1' };

function form(changes: Partial<CloseForm> = {}): CloseForm {
  return { ...openCloseForm(trade(), '2026-06-28T12:00'), ...changes };
}

describe('the planned levels of a loaded trade', () => {
  it('takes the average entry, the first entry leg’s levels, and a contract size of 1 when none is stored', () => {
    const loaded = trade({
      avg_entry_price: '101.5',
      contract_size: '',
      legs: [
        leg({ id: 'exit', leg_type: 'exit', price: '130', planned_sl: '1', planned_tp: '2' }),
        leg({ id: 'entry', price: '100', planned_sl: '95', planned_tp: '110' }),
      ],
    });
    expect(plannedOf(loaded)).toEqual({ entryPrice: '101.5', plannedSl: '95', plannedTp: '110', contractSize: '1' });
  });

  it('falls back to the first entry’s price and leaves absent levels empty', () => {
    const loaded = trade({ avg_entry_price: '', contract_size: '0.01', legs: [leg({ price: '99' })] });
    expect(plannedOf(loaded)).toEqual({ entryPrice: '99', plannedSl: '', plannedTp: '', contractSize: '0.01' });
  });
});

describe('the close form', () => {
  it('opens with the trade’s journal choices and fees of 0', () => {
    const opened = openCloseForm(trade({ followed_plan: false, emotion_id: 'emo-calm' }), '2026-06-28T12:00');
    expect(opened).toMatchObject({ outcome: 'manual', fees: '0', followedPlan: false, emotionId: 'emo-calm' });
    expect(openCloseForm(trade(), 'x')).toMatchObject({ followedPlan: true, emotionId: '' });
  });

  it.each([
    ['tp', planned, '120'],
    ['sl', planned, '90'],
    ['manual', planned, '105'],
    ['tp', { ...planned, plannedTp: '' }, '105'],
    ['sl', { ...planned, plannedSl: '' }, '105'],
  ] as const)('choosing %s proposes its planned level when there is one', (outcome, levels, exitPrice) => {
    const next = closeFormReducer(form({ exitPrice: '105', planned: levels }), { type: 'choose', outcome });
    expect(next).toMatchObject({ outcome, exitPrice });
  });

  it('fills the open quantity and the levels from the loaded trade, leaving what was typed', () => {
    const loaded = trade({
      legs: [leg({ quantity: '3', planned_tp: '120' }), leg({ leg_type: 'exit', quantity: '1' })],
    });
    const next = closeFormReducer(form({ exitPrice: '111' }), { type: 'loaded', trade: loaded });
    expect(next).toMatchObject({ quantity: '2', exitPrice: '111', planned: { plannedTp: '120' } });
  });

  it.each([
    ['tp', '', 'trades.outcomeNoTp'],
    ['sl', '', 'trades.outcomeNoSl'],
    ['tp', '120', undefined],
    ['manual', '', undefined],
  ] as const)('notes a %s outcome without a planned level (level "%s")', (outcome, level, key) => {
    expect(outcomeHintKey(form({ outcome, planned: { ...planned, plannedTp: level, plannedSl: level } }))).toBe(key);
  });
});

describe('the estimate beside the exit price', () => {
  it.each([
    ['long', '110', '1', '0', 'win'],
    ['long', '90', '1', '0', 'loss'],
    ['short', '90', '1', '0', 'win'],
    ['long', '110', '1', '10', 'breakeven'],
    ['long', '110', '0', '0', undefined],
    ['long', '', '1', '0', undefined],
    ['long', '1 10', '1', '0', undefined],
  ] as const)('a %s closed at "%s" × "%s" with fees "%s" is %s', (side, exitPrice, quantity, fees, estimate) => {
    const typed = form({ exitPrice, quantity, fees, planned });
    expect(estimateOf(trade({ side, symbol: 'BTC/USDT' }), typed)).toBe(estimate);
  });

  it('says nothing until the entry price is known', () => {
    expect(estimateOf(trade(), form({ exitPrice: '110', quantity: '1' }))).toBeUndefined();
  });
});
