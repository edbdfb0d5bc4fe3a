import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { EquityCurveChart } from './EquityCurveChart';

const points = [
  { date: '2024-09-01', cumulative_pnl: 10 },
  { date: '2024-09-02', cumulative_pnl: -25.5 },
  { date: '2024-09-03', cumulative_pnl: 0 },
];

function drawing(): SVGSVGElement {
  const svg = screen.getByRole('img', { name: 'Equity curve' }) as unknown as SVGSVGElement;
  // Drawn at twice its size and centred in a wider box: 800 × 320 inside 1000 px.
  svg.getBoundingClientRect = () => ({
    left: 0,
    top: 0,
    width: 1000,
    height: 320,
    right: 1000,
    bottom: 320,
    x: 0,
    y: 0,
    toJSON: () => ({}),
  });
  return svg;
}

describe('EquityCurveChart', () => {
  it('draws nothing without points', () => {
    const { container } = render(<EquityCurveChart points={[]} />);
    expect(container.innerHTML).toBe('');
    render(<EquityCurveChart />);
    expect(screen.queryByRole('img')).toBeNull();
  });

  it.each([
    // pointer x in the element → the hovered point's date and value
    [100, '2024-09-01', '+$10.00', 'text-profit'],
    [500, '2024-09-02', '-$25.50', 'text-loss'],
    [890, '2024-09-03', '$0.00', ''],
  ])('pointer at %d px shows %s with %s', (clientX, date, money, toneClass) => {
    render(<EquityCurveChart points={points} />);
    fireEvent.pointerMove(drawing(), { clientX, clientY: 100 });
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip.textContent).toBe(`${date}${money}`);
    const value = tooltip.lastElementChild as HTMLElement;
    const tones = value.className.split(' ').filter((name) => name === 'text-profit' || name === 'text-loss');
    expect(tones.join(' ')).toBe(toneClass);
    expect(document.querySelector('circle')).not.toBeNull();
  });

  it('clears the hover when the pointer leaves, and shows no tooltip for a point that is gone', () => {
    const { rerender } = render(<EquityCurveChart points={points} />);
    fireEvent.pointerMove(drawing(), { clientX: 890, clientY: 100 });
    expect(screen.getByRole('tooltip')).toBeTruthy();
    rerender(<EquityCurveChart points={points.slice(0, 1)} />);
    expect(screen.queryByRole('tooltip')).toBeNull();
    rerender(<EquityCurveChart points={points} />);
    expect(screen.getByRole('tooltip').textContent).toContain('2024-09-03');
    fireEvent.pointerLeave(drawing());
    expect(screen.queryByRole('tooltip')).toBeNull();
    expect(document.querySelector('circle')).toBeNull();
  });
});
