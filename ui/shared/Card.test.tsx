import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Card } from './Card';

describe('Card', () => {
  it('is a glass panel that keeps the caller classes and attributes', () => {
    const onClick = vi.fn();
    render(
      <Card className="p-5 col-span-2" role="region" aria-label="Balance" data-tone="profit" onClick={onClick}>
        <span>1200</span>
      </Card>,
    );
    const card = screen.getByRole('region', { name: 'Balance' });
    expect(card.className.split(' ')).toEqual(['glass-panel', 'p-5', 'col-span-2']);
    expect(card.dataset.tone).toBe('profit');
    expect(card.textContent).toBe('1200');
    fireEvent.click(card);
    expect(onClick).toHaveBeenCalledOnce();
  });

  it('is only a glass panel without caller classes', () => {
    const { container } = render(<Card />);
    expect(container.firstElementChild?.className).toBe('glass-panel');
  });
});
