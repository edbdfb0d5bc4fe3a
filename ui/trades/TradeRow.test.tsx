import { offDescription } from '../test/offDescription';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { createI18n } from '../i18n/setup';
import { TradeRow } from './TradeRow';
import { trade } from '../test/fakeService';

function renderRow(node: ReactElement) {
  return render(
    <I18nextProvider i18n={createI18n('en')}>
      <ul>{node}</ul>
    </I18nextProvider>,
  );
}

describe('TradeRow', () => {
  it('is a button only when selectable: a click or Enter picks it, its actions never do', async () => {
    const user = userEvent.setup();
    const onSelect = vi.fn();
    const onAction = vi.fn();
    renderRow(
      <TradeRow
        trade={trade({ status: offDescription('paused') })}
        selected
        onSelect={onSelect}
        actions={
          <button type="button" onClick={onAction}>
            Delete
          </button>
        }
      />,
    );
    const row = screen.getByRole('button', { name: /BTC\/USDT/ });
    expect(row.closest('li')?.className).toContain('notion-row-selected');
    expect(screen.getByText('Binance · paused')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    expect(onAction).toHaveBeenCalledTimes(1);
    expect(onSelect).not.toHaveBeenCalled();
    row.focus();
    await user.keyboard('{Enter}');
    await user.click(screen.getByText('BTC/USDT'));
    expect(onSelect).toHaveBeenCalledTimes(2);
  });

  it('is inert without onSelect and shows the emotion chip with its colour', () => {
    renderRow(<TradeRow trade={trade()} emotionName="Calm" emotionColor="#0f7b6c" />);
    expect(screen.queryByRole('button')).toBeNull();
    const chip = screen.getByText('Calm').parentElement as HTMLElement;
    expect(chip.className).toContain('sm:inline-flex');
    expect((chip.firstElementChild as HTMLElement).style.backgroundColor).toBe('rgb(15, 123, 108)');
  });
});
