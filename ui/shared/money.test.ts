import { describe, expect, it } from 'vitest';
import { formatMoney, formatSignedMoney, type MoneyOptions } from './money';

type Case = [string, () => { text: string; tone: string }, string, string];

describe('money formatters', () => {
  it.each<Case>([
    ['1234.5', () => formatMoney(1234.5), '$1234.50', 'neutral'],
    ['signed 1234.5', () => formatSignedMoney(1234.5), '+$1234.50', 'profit'],
    ['signed text -1234.5', () => formatSignedMoney('-1234.5'), '-$1234.50', 'loss'],
    ['signed 0', () => formatSignedMoney(0), '$0.00', 'neutral'],
    ['signed -0', () => formatSignedMoney(-0), '$0.00', 'neutral'],
    ['signed -0.001', () => formatSignedMoney(-0.001), '-$0.00', 'loss'],
    ['signed 0.004', () => formatSignedMoney(0.004), '+$0.00', 'profit'],
    ['-12.5 unsigned drops the minus', () => formatMoney(-12.5), '$12.50', 'neutral'],
    ['1500 in TRY', () => formatMoney(1500, 'TRY'), '₺1500.00', 'neutral'],
    ['1500 in USD', () => formatMoney(1500, 'USD'), '$1500.00', 'neutral'],
    ['1500 in EUR', () => formatMoney(1500, 'EUR'), '$1500.00', 'neutral'],
    ['1500 without currency from the service', () => formatMoney(1500, null), '$1500.00', 'neutral'],
    ['signed text in TRY', () => formatSignedMoney('-20.125', 'TRY'), '-₺20.13', 'loss'],
    ['1234.56 compact', () => formatMoney(1234.56, 'USDT', { compact: true }), '$1235', 'neutral'],
    ['2.5 compact rounds away from zero', () => formatMoney(2.5, 'USDT', { compact: true }), '$3', 'neutral'],
    ['-0.4 signed and compact', () => formatMoney(-0.4, 'USDT', { signed: true, compact: true }), '-$0', 'loss'],
    ['0.125 rounds half away from zero', () => formatMoney(0.125), '$0.13', 'neutral'],
    ['1.005 rounds by the double it really is', () => formatSignedMoney(1.005), '+$1.00', 'profit'],
    ['text 1.005 too', () => formatSignedMoney('1.005'), '+$1.00', 'profit'],
    ['large amounts are not grouped', () => formatSignedMoney(98765432.1), '+$98765432.10', 'profit'],
    ['amounts beyond 1e21 stay fixed-point', () => formatMoney(1e21), '$1000000000000000000000.00', 'neutral'],
    ['a text with a trailing unit', () => formatMoney('12.5 USDT'), '$12.50', 'neutral'],
    ['a text with spaces around', () => formatSignedMoney('  -3.1 '), '-$3.10', 'loss'],
    ['a text in exponent form', () => formatMoney('1e3'), '$1000.00', 'neutral'],
  ])('%s', (_case, format, text, tone) => {
    expect(format()).toEqual({ text, tone });
  });

  it.each<[string, number | string | null | undefined]>([
    ['nothing', undefined],
    ['null', null],
    ['the empty text', ''],
    ['the text abc', 'abc'],
    ['a text with the unit first', 'USDT 12'],
    ['NaN', Number.NaN],
    ['infinity', Number.POSITIVE_INFINITY],
    ['the text Infinity', '-Infinity'],
  ])('shows the missing mark for %s', (_case, value) => {
    for (const options of [{}, { signed: true }, { compact: true }] satisfies MoneyOptions[]) {
      expect(formatMoney(value, 'USDT', options)).toEqual({ text: '—', tone: 'neutral' });
    }
  });
});
