import { describe, expect, it } from 'vitest';
import { areaPath, curvePath, equityGeometry, nearestPointIndex, pointerToChartX } from './equityGeometry';

const series = (...values: number[]) =>
  values.map((v, i) => ({ date: `2024-09-${String(i + 1).padStart(2, '0')}`, cumulative_pnl: v }));

describe('equity curve geometry', () => {
  it.each([
    // values, expected points, zero line y
    [
      [10, -10, 30],
      [
        [12, 80],
        [200, 148],
        [388, 12],
      ],
      114,
    ],
    [[25], [[12, 12]], 148],
    [
      [0, 0],
      [
        [12, 148],
        [388, 148],
      ],
      148,
    ],
    [
      [50, 50],
      [
        [12, 12],
        [388, 12],
      ],
      148,
    ],
    [
      [-10, -20],
      [
        [12, 80],
        [388, 148],
      ],
      12,
    ],
  ])('%j lies at %j with the zero line at y %d', (values, expected, zeroY) => {
    const geometry = equityGeometry(series(...values));
    expect(geometry.points.map((p) => [p.x, p.y])).toEqual(expected);
    expect(geometry.zeroY).toBe(zeroY);
  });

  it('closes the area on the zero line below the first and the last point', () => {
    const geometry = equityGeometry(series(10, -10, 30));
    expect(curvePath(geometry)).toBe('12,80 200,148 388,12');
    expect(areaPath(geometry)).toBe('12,114 12,80 200,148 388,12 388,114');
  });

  it('gives a single point an area without width', () => {
    expect(areaPath(equityGeometry(series(25)))).toBe('12,148 12,12 12,148');
    expect(areaPath(equityGeometry([]))).toBe('');
  });
});

describe('hover', () => {
  const geometry = equityGeometry(series(1, 2, 3)); // x = 12, 200, 388

  it.each([
    [0, 0],
    [105, 0],
    [106, 0], // exactly halfway: the earlier point wins
    [107, 1],
    [390, 2],
  ])('pointer at drawing x %d hovers point %d', (x, index) => {
    expect(nearestPointIndex(geometry, x)).toBe(index);
  });

  it('hovers the only point wherever the pointer is', () => {
    expect(nearestPointIndex(equityGeometry(series(5)), 399)).toBe(0);
  });

  it.each([
    // offset, element width, height → drawing x
    [200, 400, 160, 200], // natural size
    [400, 800, 320, 200], // scaled twice
    [400, 800, 200, 200], // height-limited: 500 wide drawing centred in 800, slack 150
    [150, 800, 200, 0],
  ])('pointer %d px into a %d×%d element is drawing x %d', (offset, width, height, x) => {
    expect(pointerToChartX(offset, width, height)).toBe(x);
  });
});
