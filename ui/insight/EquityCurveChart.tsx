import { useMemo, useState, type PointerEvent } from 'react';
import type { EquityPoint } from '../api/analytics';
import { formatSignedMoney } from '../shared/money';
import {
  areaPath,
  CHART_HEIGHT,
  CHART_WIDTH,
  curvePath,
  equityGeometry,
  nearestPointIndex,
  pointerToChartX,
} from './equityGeometry';
import { toneClass } from './toneClass';

type EquityCurveChartProps = { points?: readonly EquityPoint[] | null };

/** The running total of closed-trade P&L as a line over a zero line, with a tooltip for the hovered point. */
export function EquityCurveChart({ points }: EquityCurveChartProps) {
  const [hovered, setHovered] = useState<number | null>(null);
  const series = points ?? [];
  const geometry = useMemo(() => equityGeometry(points ?? []), [points]);
  if (series.length === 0) return null;

  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const x = pointerToChartX(event.clientX - box.left, box.width, box.height);
    setHovered(nearestPointIndex(geometry, x));
  };

  const hoveredPoint = hovered === null ? undefined : geometry.points[hovered];
  const hoveredValue = hovered === null ? undefined : series[hovered];
  const money = hoveredValue ? formatSignedMoney(hoveredValue.cumulative_pnl) : undefined;

  return (
    <div className="relative">
      {hoveredValue && money && (
        <div
          role="tooltip"
          className="absolute top-0 left-1/2 z-10 flex -translate-x-1/2 items-center gap-2 rounded-[var(--radius-control)] border border-glass-border bg-surface px-3 py-1.5 text-xs whitespace-nowrap shadow-[var(--shadow-md)]"
        >
          <span className="text-text-secondary">{hoveredValue.date}</span>
          <span className={`font-data font-medium ${toneClass(money.tone)}`}>{money.text}</span>
        </div>
      )}
      <svg
        role="img"
        aria-label="Equity curve"
        viewBox={`0 0 ${CHART_WIDTH} ${CHART_HEIGHT}`}
        preserveAspectRatio="xMidYMid meet"
        className="block max-h-[200px] w-full cursor-crosshair"
        onPointerMove={onPointerMove}
        onPointerLeave={() => setHovered(null)}
      >
        <line
          x1={geometry.plotLeft}
          y1={geometry.zeroY}
          x2={geometry.plotRight}
          y2={geometry.zeroY}
          stroke="var(--glass-border)"
          strokeWidth={1}
        />
        <polygon points={areaPath(geometry)} fill="var(--accent-glow)" stroke="none" />
        <polyline
          points={curvePath(geometry)}
          fill="none"
          stroke="var(--accent)"
          strokeWidth={1.5}
          strokeLinejoin="round"
        />
        {hoveredPoint && (
          <>
            <line
              x1={hoveredPoint.x}
              y1={geometry.plotTop}
              x2={hoveredPoint.x}
              y2={geometry.plotBottom}
              stroke="var(--accent)"
              strokeWidth={1}
              strokeDasharray="3 3"
              opacity={0.5}
            />
            <circle
              cx={hoveredPoint.x}
              cy={hoveredPoint.y}
              r={4}
              fill="var(--accent)"
              stroke="var(--surface)"
              strokeWidth={2}
            />
          </>
        )}
      </svg>
    </div>
  );
}
