import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { showToast } from './toast';
import { ToastHost } from './ToastHost';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

function shownToasts(): string[] {
  return [...screen.getByRole('status').children].map((toast) => toast.textContent ?? '');
}

describe('ToastHost', () => {
  it('stacks toasts in arrival order, newest at the bottom, each leaving 4000 ms after its own arrival', () => {
    render(<ToastHost />);
    act(() => showToast('first', 'success'));
    act(() => vi.advanceTimersByTime(300));
    act(() => showToast('second', 'info'));
    act(() => vi.advanceTimersByTime(300));
    act(() => showToast('third'));
    expect(shownToasts()).toEqual(['first', 'second', 'third']);

    act(() => vi.advanceTimersByTime(3399));
    expect(shownToasts()).toEqual(['first', 'second', 'third']);
    act(() => vi.advanceTimersByTime(1));
    expect(shownToasts()).toEqual(['second', 'third']);
    act(() => vi.advanceTimersByTime(300));
    expect(shownToasts()).toEqual(['third']);
    act(() => vi.advanceTimersByTime(300));
    expect(shownToasts()).toEqual([]);
  });

  it('keeps an error for 12 seconds, long after a success raised with it has gone', () => {
    render(<ToastHost />);
    act(() => showToast('Could not save changes', 'error'));
    act(() => showToast('Journal updated', 'success'));
    act(() => vi.advanceTimersByTime(4000));
    expect(shownToasts()).toEqual(['Could not save changes']);
    act(() => vi.advanceTimersByTime(7999));
    expect(shownToasts()).toEqual(['Could not save changes']);
    act(() => vi.advanceTimersByTime(1));
    expect(shownToasts()).toEqual([]);
  });

  it('lets the trader dismiss one toast at once, leaving the others', () => {
    render(<ToastHost />);
    act(() => showToast('Could not delete trade', 'error'));
    act(() => showToast('Trade closed', 'success'));
    const [first] = screen.getAllByRole('button', { name: 'toast.dismiss' });
    act(() => first?.click());
    expect(shownToasts()).toEqual(['Trade closed']);
  });

  it.each([
    ['success', 'text-profit'],
    ['error', 'text-loss'],
  ] as const)('colours a %s toast with %s', (variant, colour) => {
    render(<ToastHost />);
    act(() => showToast('Saved', variant));
    expect(screen.getByText('Saved').classList.contains(colour)).toBe(true);
  });

  it('shows an info toast in the default colour and is announced politely', () => {
    render(<ToastHost />);
    act(() => showToast('Note'));
    expect(screen.getByText('Note').className).not.toMatch(/text-(profit|loss)/);
    expect(screen.getByRole('status').getAttribute('aria-live')).toBe('polite');
  });

  it('drops a toast raised while no host is shown', () => {
    const host = render(<ToastHost />);
    host.unmount();
    act(() => showToast('lost in the void', 'error'));
    render(<ToastHost />);
    expect(shownToasts()).toEqual([]);
  });
});
