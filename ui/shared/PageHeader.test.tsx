import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { EmptyState } from './EmptyState';
import { PageHeader } from './PageHeader';
import { Skeleton, StatCardSkeleton } from './Skeleton';

describe('PageHeader', () => {
  it('shows the title as the page heading with its description and action', () => {
    render(
      <PageHeader title="Trades" description="Every position" action={<button type="button">New Trade</button>} />,
    );
    expect(screen.getByRole('heading', { level: 1, name: 'Trades' })).toBeTruthy();
    expect(screen.getByText('Every position')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'New Trade' })).toBeTruthy();
  });

  it('draws no description or action block when none is given', () => {
    const { container } = render(<PageHeader title="Trash" />);
    expect(container.querySelectorAll('p')).toHaveLength(0);
    expect(container.firstElementChild?.children).toHaveLength(1);
  });
});

describe('EmptyState', () => {
  it('shows only what it is given', () => {
    const { container, rerender } = render(<EmptyState title="No trades yet" />);
    expect(container.textContent).toBe('No trades yet');
    rerender(
      <EmptyState
        title="No trades yet"
        description="Record your first trade"
        action={<a href="/trades">Open</a>}
        className="mt-4"
      />,
    );
    expect(container.textContent).toBe('No trades yetRecord your first tradeOpen');
    expect(container.firstElementChild?.className).toContain('mt-4');
  });
});

describe('skeletons', () => {
  it('are hidden from assistive technology', () => {
    const { container } = render(
      <>
        <Skeleton className="h-4 w-24" />
        <StatCardSkeleton />
      </>,
    );
    const bars = container.querySelectorAll('.skeleton');
    expect(bars).toHaveLength(3);
    bars.forEach((bar) => expect(bar.getAttribute('aria-hidden')).toBe('true'));
    expect(bars[0]?.className).toBe('skeleton h-4 w-24');
  });
});
