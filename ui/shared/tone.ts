/** How a figure is coloured: "profit" → `text-profit`, "loss" → `text-loss`, "neutral" → the screen's own colour. */
export type Tone = 'profit' | 'loss' | 'neutral';

/** A formatted figure: its display text and the tone to colour it with. */
export type FormattedValue = {
  text: string;
  tone: Tone;
};

export function toneOf(value: number): Tone {
  if (value > 0) return 'profit';
  if (value < 0) return 'loss';
  return 'neutral';
}
