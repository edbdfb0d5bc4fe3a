import { describe, expect, it } from 'vitest';
import { leg, trade } from '../../test/fakeService';
import {
  correctedLegs,
  correctionFormOf,
  correctionPatch,
  correctionProblem,
  withLegEdit,
  withMarket,
  withNewLeg,
  withoutLeg,
  type CorrectionForm,
} from './tradeCorrection';

const STORED = trade({
  tag_ids: ['t1', 't2'],
  strategy_id: 's1',
  followed_plan: null,
  contract_size: '1',
  futures: { leverage: 10, margin_type: 'cross', funding_fees: '-2' },
  legs: [
    leg({ id: 'in', price: '100', quantity: '2', planned_sl: '90' }),
    leg({ id: 'out', leg_type: 'exit', price: '110', quantity: '2', executed_at: '2026-06-29T10:00:00.000Z' }),
  ],
});
const FORM = correctionFormOf(STORED);
const ALWAYS = { title: '', journal: '', clear_emotion_id: true, chart_links: [] };

describe('correctionPatch', () => {
  it.each<[string, Partial<CorrectionForm>, object]>([
    ['an untouched form sends only the texts sent on every save', {}, ALWAYS],
    [
      'tags in another order and a size typed as 1,0 are no change',
      { tag_ids: ['t2', 't1'], contract_size: '1,0' },
      ALWAYS,
    ],
    ['an unticked plan flag on a trade without one is no change', { followed_plan: false }, ALWAYS],
    ['a cleared strategy', { strategy_id: '' }, { ...ALWAYS, clear_strategy_id: true }],
    [
      'a trimmed symbol and exchange',
      { symbol: ' ETH/USDT ', exchange: 'Bybit ' },
      { ...ALWAYS, symbol: 'ETH/USDT', exchange: 'Bybit' },
    ],
    [
      'a leverage typed with a comma replaces the settings, funding fees kept',
      { leverage: '12,5' },
      { ...ALWAYS, futures: { leverage: '12.5', margin_type: 'cross', funding_fees: '-2' } },
    ],
    [
      'a move to spot sends the market and its side, no futures',
      withMarket(FORM, 'spot'),
      { ...ALWAYS, market_type: 'spot', side: 'buy' },
    ],
  ])('%s', (_name, changes, expected) => {
    expect(correctionPatch(STORED, { ...FORM, ...changes })).toEqual(expected);
  });

  it('gives a spot trade moved to futures whole futures settings', () => {
    const spot = trade({ market_type: 'spot', side: 'buy', futures: null, legs: STORED.legs });
    expect(correctionPatch(spot, withMarket(correctionFormOf(spot), 'futures'))).toEqual({
      ...ALWAYS,
      market_type: 'futures',
      side: 'long',
      futures: { leverage: '10', margin_type: 'cross', funding_fees: '0' },
    });
  });
});

describe('correctionProblem', () => {
  const withLeg = (id: string, changes: object): CorrectionForm => ({
    ...FORM,
    legs: { ...FORM.legs, [id]: { ...FORM.legs[id]!, ...changes } },
  });

  it.each<[string, CorrectionForm, ReturnType<typeof correctionProblem>]>([
    ['nothing wrong', FORM, undefined],
    ['a blank exchange', { ...FORM, exchange: ' ' }, { code: 'exchange' }],
    ['a side of the other market', { ...FORM, side: 'buy' }, { code: 'side' }],
    ['an exit price typed as 1.000,5', withLeg('out', { price: '1.000,5' }), { code: 'leg_price', leg: 1 }],
    ['a stop-loss of 0 on the entry', withLeg('in', { planned_sl: '0' }), { code: 'leg_planned_sl', leg: 0 }],
    ['a leverage below 1', { ...FORM, leverage: '0,5' }, { code: 'leverage' }],
    ['a second link that is no web link', { ...FORM, links: ['https://a', 'b'] }, { code: 'chart_link_invalid' }],
  ])('%s', (_name, form, expected) => {
    expect(correctionProblem(form, STORED.legs ?? [])).toEqual(expected);
  });
});

describe('the legs under correction', () => {
  const form = withNewLeg(correctionFormOf(STORED), 'exit', new Date('2026-06-30T10:00:00.000Z'));
  const [entry, exit, added] = correctedLegs(form, STORED.legs ?? []);

  it('changes one field of a stored leg or of an added one, and nothing else', () => {
    const edited = withLegEdit(withLegEdit(form, entry!, 'price', '101'), added!, 'quantity', '3');
    expect(edited.legs.in).toEqual({ ...form.legs.in, price: '101' });
    expect(edited.legs.out).toEqual(form.legs.out);
    expect(edited.new_legs).toEqual([{ ...form.new_legs[0], quantity: '3' }]);
  });

  it('marks a stored leg for removal and drops an added one', () => {
    const removed = withoutLeg(withoutLeg(form, exit!), added!);
    expect(removed.removed_leg_ids).toEqual(['out']);
    expect(correctedLegs(removed, STORED.legs ?? []).map((leg) => leg.stored?.id)).toEqual(['in']);
  });
});
