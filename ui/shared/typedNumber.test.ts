import { describe, expect, it } from 'vitest';
import { typedDecimal, typedNumber } from './typedNumber';

describe('typedDecimal', () => {
  it.each([
    ['12.5', '12.5'],
    ['12,5', '12.5'],
    [' 1000 ', '1000'],
    ['0,00001', '0.00001'],
    [',5', '0.5'],
    ['5,', '5'],
    ['-3,25', '-3.25'],
    ['+7', '7'],
    ['007', '007'],
  ])('reads %j as %j', (typed, decimal) => {
    expect(typedDecimal(typed)).toBe(decimal);
  });

  it.each(['', '   ', '5,5,5', '1 000', '1.000,5', '12.5%', 'abc', '100abc', '1e3', '$5', '-', ',', 'Infinity'])(
    'refuses %j rather than reading part of it',
    (typed) => {
      expect(typedDecimal(typed)).toBeUndefined();
    },
  );
});

describe('typedNumber', () => {
  it.each([
    ['5,5', 5.5],
    ['0,1', 0.1],
    ['-2', -2],
  ])('gives %j as %d', (typed, value) => {
    expect(typedNumber(typed)).toBe(value);
  });

  it('gives nothing for a text that is no number', () => {
    expect(typedNumber('5,5 USDT')).toBeUndefined();
  });
});
