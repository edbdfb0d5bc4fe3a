/** The direction of a side as the service stores it: buy counts as long, sell as short. */
export function directionOf(side: string): 'long' | 'short' {
  const lower = side.toLowerCase();
  return lower === 'short' || lower === 'sell' ? 'short' : 'long';
}
