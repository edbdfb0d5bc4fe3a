import type { TFunction } from 'i18next';
import { ApiError, type FieldError } from '../api/apiError';
import { chartLinkField, legField } from './fieldError';

// The service's reasons, as it writes them, and the interface's own text for each. A reason
// not listed here keeps the service's own sentence.
const REASONS: readonly [RegExp, string][] = [
  [/^must be a number greater than 0$/, 'aboveZero'],
  [/^must be a number of at least 0$/, 'atLeastZero'],
  [/^is required$/, 'required'],
  [/^must have at most (\d+) decimal places$/, 'decimals'],
  [/^must be at most (\d+) characters$/, 'tooLong'],
  [/^must not exceed the open quantity of (\S+)$/, 'openQuantity'],
  [/^must not be before (the trade opened|the first entry leg)$/, 'beforeOpen'],
  [/^must not exit more than the total entry quantity$/, 'exitsExceed'],
  [/^must include at least one entry leg$/, 'entryNeeded'],
  [/^must be a number from 1 to 200$/, 'leverage'],
  [/^must be an http or https link$/, 'link'],
  [/^must be a time zone name such as Europe\/Istanbul$/, 'timezone'],
];

const LEG_FIELD = /^(new_)?legs\[(\d+)\](?:\.(\w+))?$/;

/**
 * How the screen names the leg at a position of the request it sent ("Entry #1"); `added` for
 * a position among the legs a correction adds (`new_legs`).
 */
export type LegLabel = (index: number, added?: boolean) => string | undefined;

function fieldText(error: FieldError, t: TFunction, legLabel: LegLabel | undefined): string | undefined {
  const reason = REASONS.find(([pattern]) => pattern.test(error.message));
  if (reason === undefined) return undefined;
  const [pattern, key] = reason;
  const value = pattern.exec(error.message)?.[1] ?? '';
  const leg = LEG_FIELD.exec(error.field);
  const fieldKey = (leg ? leg[3] : error.field.replace(/^futures\./, '').replace(/\[\d+\]$/, '')) ?? 'legs';
  const field = t(`serviceErrors.fields.${fieldKey}`, { defaultValue: fieldKey });
  const message = t(`serviceErrors.reasons.${key}`, { field, value });
  const label = leg ? legLabel?.(Number(leg[2]), leg[1] !== undefined) : undefined;
  if (label !== undefined) return t('serviceErrors.onLeg', { leg: label, message });
  // Field names are written for the middle of a sentence; one that starts it takes a capital.
  return message.charAt(0).toUpperCase() + message.slice(1);
}

/**
 * One refused field in the interface's own words and language where the reason is a known
 * one, else as the service wrote it ("symbol is not listed").
 */
export function fieldErrorText(error: FieldError, t: TFunction, legLabel?: LegLabel): string {
  return fieldText(error, t, legLabel) ?? `${error.field} ${error.message}`.trim();
}

/**
 * The text a screen shows for a refused call: the first refused field in the interface's own
 * words and language ("Entry #1: price must be greater than 0"), else the service's sentence,
 * else `fallback` (also for a failure that is no reply of the service).
 */
export function serviceErrorText(failure: unknown, t: TFunction, fallback: string, legLabel?: LegLabel): string {
  if (!(failure instanceof ApiError)) return fallback;
  const first = failure.fieldErrors[0];
  const own = first === undefined ? undefined : fieldText(first, t, legLabel);
  return own ?? (failure.message || fallback);
}

/**
 * The form field the first refusal of a call names, as the forms name their fields: "legs[1].price"
 * is the second leg's price, "futures.leverage" the leverage; legs a correction adds
 * ("new_legs[0]") come after the `keptLegs` kept ones.
 */
export function serviceErrorField(failure: unknown, keptLegs = 0): string | undefined {
  if (!(failure instanceof ApiError)) return undefined;
  const field = failure.fieldErrors[0]?.field;
  if (!field || field === 'legs') return undefined;
  const leg = LEG_FIELD.exec(field);
  if (leg) return leg[3] ? legField(Number(leg[2]) + (leg[1] ? keptLegs : 0), leg[3]) : undefined;
  const link = /^chart_links\[(\d+)\]$/.exec(field);
  if (link) return chartLinkField(Number(link[1]));
  return field.replace(/^futures\./, '');
}
