import { describe, expect, it } from 'vitest';
import { groupLabel } from './breakdownLabels';

describe('breakdown group labels', () => {
  it.each([
    ['weekday', '1', 'en', { text: 'Monday' }],
    ['weekday', '7', 'tr', { text: 'Pazar' }],
    ['hour', '9', 'en', { text: '09:00' }],
    ['hour', '23', 'en', { text: '23:00' }],
    ['hold_time', 'under_5m', 'en', { dictionary: 'breakdown.values.under_5m' }],
    ['side', 'short', 'en', { dictionary: 'breakdown.values.short' }],
    ['strategy', null, 'en', { dictionary: 'breakdown.none.strategy' }],
    ['symbol', 'ETH/USDT', 'en', { text: 'ETH/USDT' }],
    ['weekday', '8', 'en', { text: '8' }],
  ] as const)('labels %s %s in %s', (by, key, locale, expected) => {
    expect(groupLabel(by, key, locale)).toEqual(expected);
  });
});
