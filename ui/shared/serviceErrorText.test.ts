import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError';
import { createI18n } from '../i18n/setup';
import { serviceErrorField, serviceErrorText } from './serviceErrorText';

// One kept leg, and an exit added by the correction (counted after the kept ones).
const legLabel = (index: number, added?: boolean) => ['Entry #1', 'Exit #2'][added ? index + 1 : index];

function refusal(field: string, message: string, detail = `${field} ${message}`): ApiError {
  return new ApiError(422, detail, [{ field, message }]);
}

describe('serviceErrorText', () => {
  it.each([
    ['legs[0].price', 'must be a number greater than 0', 'Entry #1: price must be greater than 0'],
    ['new_legs[0].price', 'must be a number greater than 0', 'Exit #2: price must be greater than 0'],
    ['legs[1].fees', 'must be a number of at least 0', 'Exit #2: fees must be 0 or more'],
    [
      'legs[1].executed_at',
      'must not be before the first entry leg',
      'Exit #2: execution time must not be before the trade opened',
    ],
    ['legs[0].quantity', 'must have at most 8 decimal places', 'Entry #1: quantity can have at most 8 decimal places'],
    ['quantity', 'must not exceed the open quantity of 0.2', 'Quantity must not exceed the open quantity of 0.2'],
    ['futures.leverage', 'must be a number from 1 to 200', 'Leverage must be from 1 to 200'],
    ['chart_links[2]', 'must be an http or https link', 'Link must be an http or https link'],
    ['legs', 'must not exit more than the total entry quantity', 'Exits must not add up to more than the entries'],
    ['legs', 'must include at least one entry leg', 'A trade needs at least one entry'],
    ['symbol', 'is required', 'Symbol is required'],
  ])("words %s %j in the interface's English", (field, message, text) => {
    expect(serviceErrorText(refusal(field, message), createI18n('en').t, 'Could not save', legLabel)).toBe(text);
  });

  it.each([
    ['legs[0].price', 'must be a number greater than 0', "Giriş #1: fiyat 0'dan büyük olmalı"],
    ['legs', 'must include at least one entry leg', 'Bir işlemin en az bir girişi olmalı'],
    [
      'timezone',
      'must be a time zone name such as Europe/Istanbul',
      'Saat dilimi Europe/Istanbul gibi bir saat dilimi adı olmalı',
    ],
  ])('words %s %j in Turkish under a Turkish interface', (field, message, text) => {
    const label = (index: number) => ['Giriş #1'][index];
    expect(serviceErrorText(refusal(field, message), createI18n('tr').t, 'Kaydedilemedi', label)).toBe(text);
  });

  it("keeps the service's sentence for a reason the interface does not know", () => {
    const failure = refusal(
      'emotion_id',
      'must be an emotion of your catalog',
      'emotion_id: must be an emotion of your catalog',
    );
    expect(serviceErrorText(failure, createI18n('en').t, 'Could not save')).toBe(
      'emotion_id: must be an emotion of your catalog',
    );
  });

  it.each([
    ['a failure without a reply', new TypeError('Failed to fetch'), 'Could not save'],
    ['a reply without fields', new ApiError(409, 'Trade is already closed'), 'Trade is already closed'],
    ['a reply without any text', new ApiError(500, ''), 'Could not save'],
  ])('falls back for %s', (_case, failure, text) => {
    expect(serviceErrorText(failure, createI18n('en').t, 'Could not save')).toBe(text);
  });
});

describe('serviceErrorField', () => {
  it.each([
    ['legs[1].price', 'leg:1:price'],
    ['new_legs[0].quantity', 'leg:2:quantity'],
    ['futures.leverage', 'leverage'],
    ['chart_links[3]', 'chart_link:3'],
    ['symbol', 'symbol'],
    ['legs', undefined],
  ])('names the form field of a refused %s', (field, named) => {
    expect(serviceErrorField(refusal(field, 'is wrong'), 2)).toBe(named);
  });

  it('names none for a failure without a reply', () => {
    expect(serviceErrorField(new TypeError('Failed to fetch'))).toBeUndefined();
  });
});
