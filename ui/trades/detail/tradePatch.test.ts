import { offDescription } from '../../test/offDescription';
import { describe, expect, it } from 'vitest';
import { leg } from '../../test/fakeService';
import { buildTradePatchRequest, changedLegPatches, legEditOf } from './tradePatch';

describe('buildTradePatchRequest', () => {
  it.each([
    ['nothing given sends nothing', {}, {}],
    ['a cleared emotion', { emotion_id: '' }, { clear_emotion_id: true }],
    ['an emotion of none', { emotion_id: null }, { clear_emotion_id: true }],
    ['a chosen emotion', { emotion_id: 'emo' }, { emotion_id: 'emo' }],
    ['a cleared strategy', { strategy_id: null }, { clear_strategy_id: true }],
    ['a chosen strategy', { strategy_id: 'str' }, { strategy_id: 'str' }],
    [
      'empty texts and lists are sent, they clear',
      { title: '', journal: '', chart_links: [], tag_ids: [] },
      { title: '', journal: '', chart_links: [], tag_ids: [] },
    ],
    ['no legs when none changed', { journal: 'new', legs: [] }, { journal: 'new' }],
    ['the plan flag', { followed_plan: false }, { followed_plan: false }],
  ])('%s', (_name, changes, expected) => {
    expect(buildTradePatchRequest(changes)).toEqual(expected);
  });
});

describe('changedLegPatches', () => {
  const legs = [
    leg({ id: 'a', price: '100', quantity: '1', planned_sl: '90', planned_tp: '130' }),
    leg({
      id: 'b',
      leg_type: 'exit',
      price: offDescription(110),
      quantity: '1',
      planned_sl: null,
      planned_tp: undefined,
    }),
  ];
  const edits = Object.fromEntries(legs.map((item) => [item.id, legEditOf(item)]));

  it('sends nothing while every edit equals the stored leg, numbers and absent levels included', () => {
    expect(changedLegPatches(legs, edits)).toEqual([]);
  });

  it('sends only the changed leg, with all four values', () => {
    expect(changedLegPatches(legs, { ...edits, a: { ...edits.a!, planned_sl: '95' } })).toEqual([
      { id: 'a', price: '100', quantity: '1', planned_sl: '95', planned_tp: '130' },
    ]);
  });

  it('sends a cleared take-profit as an empty text', () => {
    expect(changedLegPatches(legs, { ...edits, a: { ...edits.a!, planned_tp: '' } })).toEqual([
      { id: 'a', price: '100', quantity: '1', planned_sl: '90', planned_tp: '' },
    ]);
  });

  it('keeps leg order and skips legs without an edit', () => {
    const changed = changedLegPatches(legs, { b: { ...edits.b!, price: '111' }, a: { ...edits.a!, quantity: '2' } });
    expect(changed.map((patch) => patch.id)).toEqual(['a', 'b']);
    expect(changedLegPatches(legs, { b: { ...edits.b!, price: '111' } }).map((patch) => patch.id)).toEqual(['b']);
  });

  it('reads typed numbers as the service does, and sends fees and time only when they changed', () => {
    const a = edits.a!;
    expect(changedLegPatches(legs, { ...edits, a: { ...a, price: '100,0', fees: ' 0 ' } })).toEqual([]);
    expect(
      changedLegPatches(legs, {
        ...edits,
        a: { ...a, quantity: '1,5', fees: '0,75', executed_at: '2026-06-28T09:00:00.000Z' },
      }),
    ).toEqual([
      {
        id: 'a',
        price: '100',
        quantity: '1.5',
        planned_sl: '90',
        planned_tp: '130',
        fees: '0.75',
        executed_at: '2026-06-28T09:00:00.000Z',
      },
    ]);
    expect(changedLegPatches(legs, { ...edits, a: { ...a, fees: '' } })).toEqual([]);
  });
});
