import { describe, expect, it } from 'vitest';
import { filterFromSearch, hasFilter, withFilter, withoutFilters } from './tradeFilter';

describe('trade filters in the address', () => {
  it.each([
    ['?symbol=BTC%2FUSDT&status=closed', { symbol: 'BTC/USDT', status: 'closed' }],
    ['?side=short&from=2026-03-01&to=2026-03-31', { side: 'short', from: '2026-03-01', to: '2026-03-31' }],
    ['?q=breakout+retest&tag_id=t1&strategy_id=s1', { q: 'breakout retest', tag_id: 't1', strategy_id: 's1' }],
    ['?status=cancelled&side=up&from=1%20March&market_type=spot', { market_type: 'spot' }],
    ['?symbol=%20%20&page=2&tab=x', {}],
  ])('reads %s', (search, expected) => {
    expect(filterFromSearch(new URLSearchParams(search))).toEqual(expected);
  });

  it('sets and removes one filter and keeps every other parameter', () => {
    const start = new URLSearchParams('trade=abc&status=open');
    const set = withFilter(start, 'symbol', 'ETH/USDT');
    expect(set.toString()).toBe('trade=abc&status=open&symbol=ETH%2FUSDT');
    expect(withFilter(set, 'status', '').toString()).toBe('trade=abc&symbol=ETH%2FUSDT');
    expect(start.toString()).toBe('trade=abc&status=open');
  });

  it('clears every filter but nothing else', () => {
    const search = new URLSearchParams('trade=abc&status=open&q=x&from=2026-01-01&tag_id=t');
    expect(withoutFilters(search).toString()).toBe('trade=abc');
    expect(hasFilter(filterFromSearch(search))).toBe(true);
    expect(hasFilter(filterFromSearch(withoutFilters(search)))).toBe(false);
  });
});
