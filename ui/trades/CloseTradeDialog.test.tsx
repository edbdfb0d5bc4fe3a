import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Trade } from '../api/trades';
import { CloseTradeDialog } from './CloseTradeDialog';
import { renderWithFrame } from '../test/renderWithFrame';
import { EMOTIONS, leg, ok, problem, stubService, trade, type Reply, type SentRequest } from '../test/fakeService';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const LOADED = trade({
  id: 't1',
  symbol: 'ETH/USDT',
  avg_entry_price: '100',
  contract_size: '1',
  legs: [
    leg({ id: 'a', price: '100', quantity: '0.1', planned_sl: '90', planned_tp: '130' }),
    leg({ id: 'b', price: '100', quantity: '0.2' }),
    leg({ id: 'c', leg_type: 'exit', price: '105', quantity: '0.1' }),
  ],
});

function service(loaded: Reply, close: Reply = { status: 200, body: LOADED }): SentRequest[] {
  return stubService((request) => {
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.method === 'GET' && request.path === `/trades/${LOADED.id}`) return loaded;
    if (request.method === 'POST' && request.path === `/trades/${LOADED.id}/close`) return close;
    return undefined;
  });
}

function openDialog(listed: Trade = trade({ id: 't1', symbol: 'ETH/USDT' })) {
  const onDismiss = vi.fn();
  const onSuccess = vi.fn();
  const view = renderWithFrame(<CloseTradeDialog trade={listed} onDismiss={onDismiss} onSuccess={onSuccess} />);
  return { ...view, onDismiss, onSuccess };
}

const closeRequests = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST');

describe('CloseTradeDialog', () => {
  it('proposes the open quantity, takes the planned target on "Hit TP" and closes with the exit and reflection', async () => {
    const user = userEvent.setup();
    const sent = service(ok(LOADED));
    const { onDismiss, onSuccess } = openDialog();
    expect(screen.getByRole('dialog', { name: 'Close ETH/USDT' })).toBeTruthy();

    const quantity = await screen.findByLabelText('Quantity');
    expect((quantity as HTMLInputElement).value).toBe('0.2');
    await user.click(screen.getByRole('button', { name: 'Hit TP' }));
    expect(screen.getByRole('button', { name: 'Hit TP' }).getAttribute('aria-pressed')).toBe('true');
    expect((screen.getByLabelText('Exit price') as HTMLInputElement).value).toBe('130');
    expect(screen.getByText('Profit')).toBeTruthy();

    const when = screen.getByLabelText('Executed at');
    fireEvent.change(when, { target: { value: '2026-06-28T10:05' } });
    await user.type(screen.getByLabelText('Post-close reflection'), '  Target hit.  ');
    await user.selectOptions(screen.getByLabelText('Emotion'), 'Calm');
    await user.click(screen.getByRole('button', { name: 'Close trade' }));

    await waitFor(() => expect(onDismiss).toHaveBeenCalled());
    expect(onSuccess).toHaveBeenCalledBefore(onDismiss);
    const [request] = closeRequests(sent);
    expect(request?.body).toEqual({
      price: '130',
      quantity: '0.2',
      fees: '0',
      executed_at: new Date(2026, 5, 28, 10, 5).toISOString(),
      journal: 'Target hit.',
      followed_plan: true,
      emotion_id: 'emo-calm',
    });
  });

  it('sends the moment it opened, seconds included, while the shown time is left alone', async () => {
    vi.useFakeTimers({ now: new Date('2026-06-28T10:05:42.250Z'), toFake: ['Date'] });
    const user = userEvent.setup();
    const sent = service(ok(LOADED));
    openDialog();
    await user.type(await screen.findByLabelText('Exit price'), '120');
    await user.click(screen.getByRole('button', { name: 'Close trade' }));
    await waitFor(() => expect(closeRequests(sent)).toHaveLength(1));
    expect((closeRequests(sent)[0]?.body as { executed_at: string }).executed_at).toBe('2026-06-28T10:05:42.250Z');
  });

  it('shows the estimate turn from profit to loss as fees grow', async () => {
    const user = userEvent.setup();
    service(ok(LOADED));
    openDialog();
    const price = await screen.findByLabelText('Exit price');
    await user.type(price, '110');
    expect(screen.getByText('Profit')).toBeTruthy();
    const fees = screen.getByLabelText('Fees');
    await user.clear(fees);
    await user.type(fees, '20');
    expect(screen.getByText('Loss')).toBeTruthy();
    await user.clear(fees);
    await user.clear(price);
    await user.type(price, '100');
    expect(screen.getByText('Breakeven')).toBeTruthy();
  });

  it('keeps the exit price and explains when the trade has no planned target', async () => {
    const user = userEvent.setup();
    service(ok({ ...LOADED, legs: [leg({ id: 'a', price: '100', quantity: '1', planned_sl: '90' })] }));
    openDialog();
    const price = await screen.findByLabelText('Exit price');
    await user.type(price, '101');
    await user.click(screen.getByRole('button', { name: 'Hit TP' }));
    expect((price as HTMLInputElement).value).toBe('101');
    expect(screen.getByText('No planned TP on this trade — enter the exit price manually.')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Stopped out' }));
    expect((price as HTMLInputElement).value).toBe('90');
    await user.click(screen.getByRole('button', { name: 'Manual' }));
    expect(screen.queryByText(/enter the exit price manually/)).toBeNull();
  });

  it('shows the service refusal in the dialog and keeps the fields for another try', async () => {
    const user = userEvent.setup();
    const sent = service(ok(LOADED), problem(422, 'Exit quantity 5 exceeds the open quantity 0.2'));
    const { onDismiss, onSuccess } = openDialog();
    await user.type(await screen.findByLabelText('Exit price'), '120');
    const quantity = screen.getByLabelText('Quantity');
    await user.clear(quantity);
    await user.type(quantity, '5');
    await user.click(screen.getByRole('button', { name: 'Close trade' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Exit quantity 5 exceeds the open quantity 0.2');
    expect(onSuccess).not.toHaveBeenCalled();
    expect(onDismiss).not.toHaveBeenCalled();
    expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe('5');
    await user.click(screen.getByRole('button', { name: 'Close trade' }));
    await waitFor(() => expect(closeRequests(sent)).toHaveLength(2));
  });

  it("words a refused field in the interface's language", async () => {
    const user = userEvent.setup();
    service(
      ok(LOADED),
      problem(422, 'quantity: must not exceed the open quantity of 0.2', [
        { field: 'quantity', message: 'must not exceed the open quantity of 0.2' },
      ]),
    );
    renderWithFrame(
      <CloseTradeDialog trade={trade({ id: 't1', symbol: 'ETH/USDT' })} onDismiss={vi.fn()} onSuccess={vi.fn()} />,
      {},
      'tr',
    );
    await user.type(await screen.findByLabelText('Çıkış fiyatı'), '120');
    await user.click(screen.getByRole('button', { name: 'İşlemi kapat' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Miktar açık miktarı (0.2) aşmamalı');
  });

  it('stays usable when the trade cannot be loaded and sends nothing without a quantity', async () => {
    const user = userEvent.setup();
    const sent = service(problem(500, 'Internal error'));
    openDialog(trade({ id: 't1', symbol: 'ETH/USDT', followed_plan: false }));
    expect((await screen.findByRole('alert')).textContent).toBe('Could not load trade details');
    expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Followed plan') as HTMLInputElement).checked).toBe(false);
    await user.type(screen.getByLabelText('Exit price'), '120');
    await user.click(screen.getByRole('button', { name: 'Close trade' }));
    expect(closeRequests(sent)).toEqual([]);
  });

  it.each([
    ['a decimal comma in every figure', '120,5', '0,2', '1,5', { price: '120.5', quantity: '0.2', fees: '1.5' }],
    ['blanks around the figures', ' 120 ', ' 0.2', '', { price: '120', quantity: '0.2', fees: '' }],
  ])('reads the exit as typed with %s', async (_case, price, quantity, fees, sentFigures) => {
    const user = userEvent.setup();
    const sent = service(ok(LOADED));
    openDialog();
    await user.type(await screen.findByLabelText('Exit price'), price);
    await user.clear(screen.getByLabelText('Quantity'));
    await user.type(screen.getByLabelText('Quantity'), quantity);
    await user.clear(screen.getByLabelText('Fees'));
    if (fees !== '') await user.type(screen.getByLabelText('Fees'), fees);
    expect(screen.getByText('Profit')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Close trade' }));
    await waitFor(() => expect(closeRequests(sent)).toHaveLength(1));
    expect(closeRequests(sent)[0]?.body).toMatchObject(sentFigures);
  });

  it.each([
    ['an exit price with a thousands blank', '1 200', '0.2', '0', 'Valid price required'],
    ['a quantity with a unit', '120', '0.2 ETH', '0', 'Valid quantity required'],
    ['fees written as a percentage', '120', '0.2', '0.1%', 'Fees must be a number of 0 or more'],
  ])("refuses %s with the field's message and sends nothing", async (_case, price, quantity, fees, message) => {
    const user = userEvent.setup();
    const sent = service(ok(LOADED));
    openDialog();
    await user.type(await screen.findByLabelText('Exit price'), price);
    await user.clear(screen.getByLabelText('Quantity'));
    await user.type(screen.getByLabelText('Quantity'), quantity);
    await user.clear(screen.getByLabelText('Fees'));
    await user.type(screen.getByLabelText('Fees'), fees);
    await user.click(screen.getByRole('button', { name: 'Close trade' }));
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(closeRequests(sent)).toEqual([]);
  });

  it('sends one close for a double press on Close trade', async () => {
    const user = userEvent.setup();
    let answer = (_reply: Reply) => {};
    const sent = stubService((request) => {
      if (request.path === '/emotions') return ok(EMOTIONS);
      if (request.method === 'GET') return ok(LOADED);
      return new Promise<Reply>((resolve) => (answer = resolve));
    });
    const { onSuccess } = openDialog();
    await user.type(await screen.findByLabelText('Exit price'), '120');
    const form = screen.getByRole('dialog');
    fireEvent.submit(form);
    fireEvent.submit(form);
    answer(ok(LOADED));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(closeRequests(sent)).toHaveLength(1);
  });

  it('moves focus in, keeps Tab inside, and closes on Escape with focus back where it was', async () => {
    const user = userEvent.setup();
    service(ok(LOADED));
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const { onDismiss, unmount } = openDialog();
    const price = await screen.findByLabelText('Exit price');
    await waitFor(() => expect(document.activeElement).toBe(price));
    const dialog = screen.getByRole('dialog');
    for (let press = 0; press < 16; press += 1) {
      await user.tab();
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard('{Escape}');
    expect(onDismiss).toHaveBeenCalledTimes(1);
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});
