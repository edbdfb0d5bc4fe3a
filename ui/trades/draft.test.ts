import { describe, expect, it } from 'vitest';
import {
  buildTradeCreateRequest,
  defaultTradeDraft,
  newLegDraft,
  plannedRewardRisk,
  validateBasics,
  validateLegs,
  validateLinks,
  type TradeDraft,
  type TradeLegDraft,
} from './draft';

const NOW = new Date('2026-06-28T10:00:00.123Z');

function legDraft(overrides: Partial<TradeLegDraft> = {}): TradeLegDraft {
  return { ...newLegDraft('entry', NOW), price: '100', quantity: '1', ...overrides };
}

function draft(overrides: Partial<TradeDraft> = {}): TradeDraft {
  return { ...defaultTradeDraft(NOW), legs: [legDraft()], ...overrides };
}

describe('a fresh draft', () => {
  it('holds the defaults with one entry leg made now', () => {
    const fresh = defaultTradeDraft(NOW);
    expect(fresh).toMatchObject({
      market_type: 'futures',
      side: 'long',
      symbol: 'BTC/USDT',
      exchange: 'Binance',
      contract_size: '1',
    });
    expect(fresh.legs).toEqual([
      { leg_type: 'entry', price: '', quantity: '', fees: '0', executed_at: '2026-06-28T10:00:00.123Z' },
    ]);
  });

  it('passes the basics but fails the legs on the missing price', () => {
    const fresh = defaultTradeDraft(NOW);
    expect(validateBasics(fresh)).toBeUndefined();
    expect(validateLegs(fresh)).toBe('leg_price');
  });
});

describe('validateBasics', () => {
  it.each([
    [{ symbol: '  ' }, 'symbol'],
    [{ symbol: '', exchange: '' }, 'symbol'],
    [{ exchange: ' ' }, 'exchange'],
    [{ market_type: 'spot', side: 'long' }, 'side'],
    [{ market_type: 'futures', side: 'buy' }, 'side'],
    [{ market_type: 'spot', side: 'sell' }, undefined],
    [{ market_type: 'futures', side: 'short' }, undefined],
  ] as [Partial<TradeDraft>, string | undefined][])('%j gives %s', (overrides, code) => {
    expect(validateBasics(draft(overrides))).toBe(code);
  });
});

describe('validateLegs', () => {
  it.each([
    ['no leg', { legs: [] }, 'legs'],
    ['price 0', { legs: [legDraft({ price: '0' })] }, 'leg_price'],
    ['price -5', { legs: [legDraft({ price: '-5' })] }, 'leg_price'],
    ['price abc', { legs: [legDraft({ price: 'abc' })] }, 'leg_price'],
    ['quantity 0', { legs: [legDraft({ quantity: '0' })] }, 'leg_quantity'],
    ['no execution time', { legs: [legDraft({ executed_at: '' })] }, 'leg_executed_at'],
    ['the first failing leg decides', { legs: [legDraft({ price: '' }), legDraft({ quantity: '' })] }, 'leg_price'],
    ['a later leg fails', { legs: [legDraft(), legDraft({ leg_type: 'exit', quantity: 'x' })] }, 'leg_quantity'],
    ['leverage 0 on futures', { futures: { leverage: 0, margin_type: 'cross', funding_fees: '0' } }, 'leverage'],
    [
      'leverage 0 on spot',
      { market_type: 'spot', side: 'buy', futures: { leverage: 0, margin_type: 'cross', funding_fees: '0' } },
      undefined,
    ],
    ['leverage 1.5', { futures: { leverage: 1.5, margin_type: 'cross', funding_fees: '0' } }, undefined],
    [
      'leverage checked after the legs',
      { legs: [legDraft({ price: '' })], futures: { leverage: 0, margin_type: 'cross', funding_fees: '0' } },
      'leg_price',
    ],
    ['blank contract size', { contract_size: '   ' }, undefined],
    ['contract size 0', { contract_size: '0' }, 'contract_size'],
    ['contract size lot', { contract_size: 'lot' }, 'contract_size'],
    ['price with trailing text', { legs: [legDraft({ price: '100abc' })] }, 'leg_price'],
    ['price with a decimal comma', { legs: [legDraft({ price: '0,5' })] }, undefined],
    ['price with a thousands blank', { legs: [legDraft({ price: '1 000' })] }, 'leg_price'],
    ['quantity with a percent sign', { legs: [legDraft({ quantity: '12.5%' })] }, 'leg_quantity'],
    ['fees left empty', { legs: [legDraft({ fees: '' })] }, undefined],
    ['fees with a comma', { legs: [legDraft({ fees: '1,25' })] }, undefined],
    ['negative fees', { legs: [legDraft({ fees: '-1' })] }, 'leg_fees'],
    ['fees that are no number', { legs: [legDraft({ fees: 'abc' })] }, 'leg_fees'],
    ['a stop-loss that is no number', { legs: [legDraft({ planned_sl: '9o' })] }, 'leg_planned_sl'],
    ['a take-profit of 0', { legs: [legDraft({ planned_tp: '0' })] }, 'leg_planned_tp'],
    ['levels on an exit leg, never sent', { legs: [legDraft({ leg_type: 'exit', planned_sl: 'x' })] }, undefined],
    [
      'funding fees that are no number',
      { futures: { leverage: 5, margin_type: 'cross', funding_fees: '1 000' } },
      'funding_fees',
    ],
    ['negative funding fees', { futures: { leverage: 5, margin_type: 'cross', funding_fees: '-1,5' } }, undefined],
    ['contract size with a comma', { contract_size: '0,01' }, undefined],
  ] as [string, Partial<TradeDraft>, string | undefined][])('%s gives %s', (_name, overrides, code) => {
    expect(validateLegs(draft(overrides))).toBe(code);
  });
});

describe('validateLinks', () => {
  it.each([
    [['  HTTPS://tv.com/x  ', ''], undefined],
    [['ftp://files.example/chart.png'], 'chart_link_invalid'],
    [['https://ok', 'tradingview.com/x'], 'chart_link_invalid'],
    [['ftp://a', 'b', 'c', 'd', 'e', 'f'], 'attachments_limit'],
    [['   '], undefined],
  ])('%j gives %s', (links, code) => {
    expect(validateLinks(draft({ chart_links: links }))).toBe(code);
  });
});

describe('buildTradeCreateRequest', () => {
  it('sends a futures draft with trimmed names, typed numbers, entry levels and no blank keys', () => {
    const request = buildTradeCreateRequest(
      draft({
        symbol: ' ETH/USDT ',
        exchange: ' Bybit ',
        contract_size: '  ',
        chart_links: ['  HTTPS://TV.com/A  ', '', 'ftp://x'],
        legs: [
          legDraft({ price: ' 100', quantity: '2 ', planned_sl: '90', planned_tp: '' }),
          legDraft({ leg_type: 'exit', price: '110', quantity: '2', fees: '', planned_sl: '95', planned_tp: '130' }),
        ],
        futures: { leverage: 5, margin_type: 'isolated', funding_fees: '' },
      }),
    );
    expect(request).toEqual({
      market_type: 'futures',
      side: 'long',
      symbol: 'ETH/USDT',
      exchange: 'Bybit',
      contract_size: '1',
      followed_plan: true,
      chart_links: ['HTTPS://TV.com/A'],
      legs: [
        {
          leg_type: 'entry',
          price: '100',
          quantity: '2',
          fees: '0',
          planned_sl: '90',
          executed_at: '2026-06-28T10:00:00.123Z',
        },
        { leg_type: 'exit', price: '110', quantity: '2', fees: '0', executed_at: '2026-06-28T10:00:00.123Z' },
      ],
      futures: { leverage: 5, margin_type: 'isolated', funding_fees: '0' },
    });
  });

  it('sends every number typed with a decimal comma as the decimal the service reads', () => {
    const request = buildTradeCreateRequest(
      draft({
        contract_size: '0,01',
        legs: [
          legDraft({ price: '64250,5', quantity: ',25', fees: '1,2', planned_sl: '63000,75', planned_tp: '66000,' }),
        ],
        futures: { leverage: 5, margin_type: 'cross', funding_fees: '-0,5' },
      }),
    );
    expect(request.contract_size).toBe('0.01');
    expect(request.legs[0]).toMatchObject({
      price: '64250.5',
      quantity: '0.25',
      fees: '1.2',
      planned_sl: '63000.75',
      planned_tp: '66000',
    });
    expect(request.futures?.funding_fees).toBe('-0.5');
  });

  it('sends a spot draft without futures and with the chosen texts and catalog entries', () => {
    const request = buildTradeCreateRequest(
      draft({
        market_type: 'spot',
        side: 'buy',
        title: ' Dip buy ',
        journal: 'line 1\nline 2',
        emotion_id: 'emo',
        strategy_id: 'str',
        tag_ids: ['t2', 't1'],
        followed_plan: false,
      }),
    );
    expect(request).not.toHaveProperty('futures');
    expect(request).toMatchObject({
      title: ' Dip buy ',
      journal: 'line 1\nline 2',
      emotion_id: 'emo',
      strategy_id: 'str',
      tag_ids: ['t2', 't1'],
      followed_plan: false,
      chart_links: [],
    });
  });

  it('keeps only the first five web links', () => {
    const links = ['https://1', 'ftp://no', 'https://2', 'https://3', 'https://4', 'https://5', 'https://6'];
    expect(buildTradeCreateRequest(draft({ chart_links: links })).chart_links).toEqual([
      'https://1',
      'https://2',
      'https://3',
      'https://4',
      'https://5',
    ]);
  });
});

describe('plannedRewardRisk', () => {
  it.each([
    ['100', '90', '130', '3.0000'],
    ['100', '110', '70', '3.0000'],
    ['100', '97', '101', '0.3333'],
    ['100', '100', '130', undefined],
    ['100', '90', '', undefined],
    ['100', undefined, '130', undefined],
    ['0', '90', '130', undefined],
    ['abc', '90', '130', undefined],
    ['100', 'x', '130', undefined],
  ])('price %s, stop %s, target %s gives %s', (price, stop, target, ratio) => {
    expect(plannedRewardRisk(price, stop, target)).toBe(ratio);
  });
});
