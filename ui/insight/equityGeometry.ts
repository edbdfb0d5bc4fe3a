import type { EquityPoint } from '../api/analytics';

/** The drawing's coordinate box; the plot keeps a margin of 12 on every side. */
export const CHART_WIDTH = 400;
export const CHART_HEIGHT = 160;
const LEFT = 12;
const RIGHT = 388;
const TOP = 12;
const BOTTOM = 148;

export type PlotPoint = { x: number; y: number };

export type EquityGeometry = {
  points: PlotPoint[];
  /** y of the zero level; zero always lies within the scale. */
  zeroY: number;
  plotLeft: number;
  plotRight: number;
  plotTop: number;
  plotBottom: number;
};

export function equityGeometry(series: readonly EquityPoint[]): EquityGeometry {
  const values = series.map((point) => point.cumulative_pnl);
  const low = Math.min(0, ...values);
  const high = Math.max(0, ...values);
  const span = high - low || 1;
  const yOf = (value: number) => BOTTOM - ((value - low) / span) * (BOTTOM - TOP);
  const step = (RIGHT - LEFT) / Math.max(values.length - 1, 1);
  return {
    points: values.map((value, index) => ({ x: LEFT + index * step, y: yOf(value) })),
    zeroY: yOf(0),
    plotLeft: LEFT,
    plotRight: RIGHT,
    plotTop: TOP,
    plotBottom: BOTTOM,
  };
}

/** The polyline of the curve, "x,y x,y …". */
export function curvePath(geometry: EquityGeometry): string {
  return geometry.points.map((point) => `${point.x},${point.y}`).join(' ');
}

/** The area between the curve and the zero line, closed at both ends on the zero line. */
export function areaPath(geometry: EquityGeometry): string {
  const first = geometry.points[0];
  const last = geometry.points.at(-1);
  if (!first || !last) return '';
  return [`${first.x},${geometry.zeroY}`, curvePath(geometry), `${last.x},${geometry.zeroY}`].join(' ');
}

/** Index of the point whose x is nearest to `x`; on equal distance the earlier one. */
export function nearestPointIndex(geometry: EquityGeometry, x: number): number | null {
  let best: number | null = null;
  let bestDistance = Number.POSITIVE_INFINITY;
  geometry.points.forEach((point, index) => {
    const distance = Math.abs(point.x - x);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  });
  return best;
}

/**
 * The drawing's x for a pointer at `offsetX` CSS pixels from the element's left
 * edge. The drawing keeps its aspect ratio and is centred, so the scale is the
 * smaller of the two ratios and the horizontal slack is split on both sides.
 */
export function pointerToChartX(offsetX: number, elementWidth: number, elementHeight: number): number {
  if (elementWidth <= 0 || elementHeight <= 0) return 0;
  const scale = Math.min(elementWidth / CHART_WIDTH, elementHeight / CHART_HEIGHT);
  const slack = (elementWidth - CHART_WIDTH * scale) / 2;
  return (offsetX - slack) / scale;
}
