import type { Tone } from '../shared/tone';

/** The text colour of a figure by its tone; `neutral` falls back to the caller's own colour. */
export function toneClass(tone: Tone, neutral = ''): string {
  if (tone === 'profit') return 'text-profit';
  if (tone === 'loss') return 'text-loss';
  return neutral;
}
