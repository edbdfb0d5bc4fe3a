import { describe, expect, it } from 'vitest';
import { dayView } from './calendarCells';
import type { DayTotal } from './monthMath';

const cell = { date: '2024-09-02', dayOfMonth: 2, inMonth: true };

function view(total: DayTotal | undefined, currency = 'USDT', variant: 'compact' | 'full' = 'full') {
  const days = new Map<string, DayTotal>(total ? [['2024-09-02', total]] : []);
  return dayView(cell, days, currency, variant);
}

describe('calendar day cells', () => {
  it.each([
    // total, variant, currency → active, tint, amount, tone
    [{ pnl: 1234.56, trades: 2 }, 'full', 'USDT', true, 'profit', '+$1234.56', 'profit'],
    [{ pnl: 1234.56, trades: 2 }, 'compact', 'USDT', true, 'profit', '+$1235', 'profit'],
    [{ pnl: -40.5, trades: 1 }, 'full', 'TRY', true, 'loss', '-₺40.50', 'loss'],
    [{ pnl: 0, trades: 3 }, 'full', 'USDT', true, 'active', '$0.00', 'neutral'],
    [{ pnl: 0, trades: 3 }, 'compact', 'USDT', true, 'active', '$0', 'neutral'],
    [{ pnl: 15, trades: 0 }, 'full', 'USDT', false, 'profit', '+$15.00', 'profit'],
    [undefined, 'full', 'USDT', false, 'none', '$0.00', 'neutral'],
  ] as const)('%j in %s (%s)', (total, variant, currency, active, tint, amount, tone) => {
    expect(view(total, currency, variant)).toMatchObject({
      active,
      tint,
      amount,
      tone,
      date: '2024-09-02',
      dayOfMonth: 2,
    });
  });

  it('a blank cell is no day', () => {
    expect(dayView({ date: null, dayOfMonth: 0, inMonth: false }, new Map(), 'USDT', 'full')).toBeNull();
  });
});
