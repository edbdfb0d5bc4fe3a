import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConnectionProvider } from '../../frame/ConnectionContext';
import { TradeWizard } from './TradeWizard';
import { renderWithFrame } from '../../test/renderWithFrame';
import { EMOTIONS, ok, problem, stubService, trade, type Reply, type SentRequest } from '../../test/fakeService';

afterEach(() => {
  vi.unstubAllGlobals();
});

// Typing whole trades key by key takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const TAGS = [
  { id: 'tag-a', name: 'breakout', color: '#111111' },
  { id: 'tag-b', name: 'news', color: '#222222' },
];

function service(create: () => Reply = () => ({ status: 201, body: trade() })): SentRequest[] {
  return stubService((request) => {
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.path === '/strategies') return ok([{ id: 'str-1', name: 'Breakout' }]);
    if (request.path === '/tags') return ok(TAGS);
    if (request.method === 'POST' && request.path === '/trades') return create();
    return undefined;
  });
}

const creates = (sent: SentRequest[]) => sent.filter((request) => request.method === 'POST');

/** The frame's way of holding the wizard: an opener button and the open flag. */
function Harness({ onCreated }: { onCreated: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open wizard
      </button>
      <TradeWizard open={open} onClose={() => setOpen(false)} onCreated={onCreated} />
    </>
  );
}

async function openWizard(user: UserEvent) {
  const onCreated = vi.fn();
  renderWithFrame(<Harness onCreated={onCreated} />);
  await user.click(screen.getByRole('button', { name: 'Open wizard' }));
  return { onCreated, drawer: screen.getByRole('dialog', { name: 'New Trade' }) };
}

const stepLine = () => screen.getByText(/^Step \d of 3/).textContent;

async function fillEntry(user: UserEvent, group: HTMLElement, price: string, quantity: string) {
  await user.type(within(group).getByLabelText('Price'), price);
  await user.type(within(group).getByLabelText('Quantity'), quantity);
}

describe('TradeWizard', () => {
  it('keeps step 1 until the basics pass, and resets the side with each market choice', async () => {
    const user = userEvent.setup();
    service();
    await openWizard(user);
    expect(stepLine()).toBe('Step 1 of 3 — Basics');
    const symbol = screen.getByLabelText('Symbol');
    await user.clear(symbol);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByRole('alert').textContent).toBe('Symbol is required');
    expect(stepLine()).toBe('Step 1 of 3 — Basics');

    await user.type(symbol, 'ETH/USDT');
    await user.click(screen.getByRole('button', { name: 'Spot' }));
    expect((screen.getByLabelText('Side') as HTMLSelectElement).value).toBe('buy');
    await user.click(screen.getByRole('button', { name: 'Futures' }));
    await user.selectOptions(screen.getByLabelText('Side'), 'short');
    await user.click(screen.getByRole('button', { name: 'Futures' }));
    expect((screen.getByLabelText('Side') as HTMLSelectElement).value).toBe('long');

    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(stepLine()).toBe('Step 2 of 3 — Legs');
  });

  it('keeps step 2 until the legs pass, with remove buttons only beside a second leg and R:R on entries', async () => {
    const user = userEvent.setup();
    service();
    await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByRole('alert').textContent).toBe('Valid price required');

    const entry = screen.getByRole('group', { name: 'Entry #1' });
    expect(within(entry).queryByRole('button', { name: 'Remove' })).toBeNull();
    expect(within(entry).queryByText(/^R:R/)).toBeNull();
    await fillEntry(user, entry, '100', '1');
    expect(within(entry).getByText('R:R —')).toBeTruthy();
    await user.type(within(entry).getByLabelText('Stop loss'), '90');
    await user.type(within(entry).getByLabelText('Take profit'), '130');
    expect(within(entry).getByText('R:R 3.0000')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: '+ Add exit' }));
    const exit = screen.getByRole('group', { name: 'Exit #2' });
    expect(within(exit).queryByLabelText('Stop loss')).toBeNull();
    expect(within(entry).getByRole('button', { name: 'Remove' })).toBeTruthy();
    await user.click(within(exit).getByRole('button', { name: 'Remove' }));
    expect(screen.queryByRole('group', { name: 'Exit #2' })).toBeNull();

    const leverage = screen.getByLabelText('Leverage');
    await user.clear(leverage);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByRole('alert').textContent).toBe('Invalid leverage');
    await user.type(leverage, '5');
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(stepLine()).toBe('Step 1 of 3 — Basics');
  });

  it('leaves a half-typed execution time to the trader instead of writing the stored one back', async () => {
    const user = userEvent.setup();
    const sent = service();
    await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    const entry = screen.getByRole('group', { name: 'Entry #1' });
    await fillEntry(user, entry, '100', '1');
    const time = within(entry).getByLabelText('Executed at') as HTMLInputElement;
    // While a part of the date is retyped the input reports no value at all.
    fireEvent.change(time, { target: { value: '' } });
    expect(time.value).toBe('');
    fireEvent.change(time, { target: { value: '2026-01-02T03:04' } });
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.click(screen.getByRole('button', { name: 'Save trade' }));
    await waitFor(() => expect(creates(sent)).toHaveLength(1));
    const body = creates(sent)[0]?.body as { legs: { executed_at: string }[] };
    expect(body.legs[0]?.executed_at).toBe(new Date(2026, 0, 2, 3, 4).toISOString());
  });

  it('records a futures trade with both legs, the journal choices and only web links', async () => {
    const user = userEvent.setup();
    const sent = service();
    const { onCreated } = await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.click(screen.getByRole('button', { name: 'Forex lot (100,000)' }));
    await fillEntry(user, screen.getByRole('group', { name: 'Entry #1' }), '1.1', '2');
    const entryTime = within(screen.getByRole('group', { name: 'Entry #1' })).getByLabelText('Executed at');
    // A date-time input hands over whole values, as when a trader picks one.
    fireEvent.change(entryTime, { target: { value: '2026-06-28T09:30' } });
    expect((entryTime as HTMLInputElement).value).toBe('2026-06-28T09:30');
    await user.click(screen.getByRole('button', { name: '+ Add exit' }));
    await fillEntry(user, screen.getByRole('group', { name: 'Exit #2' }), '1.2', '2');
    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(stepLine()).toBe('Step 3 of 3 — Journal');

    await user.type(screen.getByLabelText('Title (optional)'), 'EUR swing');
    await user.selectOptions(await screen.findByLabelText('Emotion'), 'Calm');
    await user.selectOptions(screen.getByLabelText('Strategy'), 'Breakout');
    await user.click(screen.getByRole('button', { name: 'news' }));
    await user.click(screen.getByRole('button', { name: 'breakout' }));
    await user.click(screen.getByLabelText('Followed plan'));
    await user.click(screen.getByRole('button', { name: '+ Add link' }));
    await user.type(screen.getByLabelText('Link 1'), 'ftp://files/chart.png');
    await user.click(screen.getByRole('button', { name: '+ Add link' }));
    await user.click(screen.getByRole('button', { name: 'Save trade' }));
    expect(screen.getByRole('alert').textContent).toBe('Link must start with http:// or https://');
    expect(creates(sent)).toEqual([]);

    await user.clear(screen.getByLabelText('Link 1'));
    await user.type(screen.getByLabelText('Link 1'), ' https://tv.com/x ');
    expect(screen.getByText('1/5 links')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Save trade' }));

    await waitFor(() => expect(onCreated).toHaveBeenCalledTimes(1));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await screen.findByText('Trade saved')).toBeTruthy();
    expect(creates(sent).map((request) => request.body)).toEqual([
      {
        title: 'EUR swing',
        market_type: 'futures',
        side: 'long',
        symbol: 'BTC/USDT',
        exchange: 'Binance',
        contract_size: '100000',
        followed_plan: false,
        chart_links: ['https://tv.com/x'],
        emotion_id: 'emo-calm',
        strategy_id: 'str-1',
        tag_ids: ['tag-b', 'tag-a'],
        legs: [
          expect.objectContaining({
            leg_type: 'entry',
            price: '1.1',
            quantity: '2',
            fees: '0',
            executed_at: new Date(2026, 5, 28, 9, 30).toISOString(),
          }),
          expect.objectContaining({ leg_type: 'exit', price: '1.2', quantity: '2', fees: '0' }),
        ],
        futures: { leverage: 10, margin_type: 'cross', funding_fees: '0' },
      },
    ]);
  });

  it('shows the service refusal, toasts the failure and sends again on the next press', async () => {
    const user = userEvent.setup();
    const sent = service(() =>
      problem(422, 'legs[0].price: must be a number greater than 0', [
        { field: 'legs[0].price', message: 'must be a number greater than 0' },
      ]),
    );
    const { onCreated } = await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await fillEntry(user, screen.getByRole('group', { name: 'Entry #1' }), '100', '1');
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.click(screen.getByRole('button', { name: 'Save trade' }));
    // The interface's own words for the refused field, naming the leg as its panel does.
    expect((await screen.findByRole('alert')).textContent).toBe('Entry #1: price must be greater than 0');
    expect(await screen.findByText('Failed to save trade')).toBeTruthy();
    expect(stepLine()).toBe('Step 3 of 3 — Journal');
    await user.click(screen.getByRole('button', { name: 'Save trade' }));
    await waitFor(() => expect(creates(sent)).toHaveLength(2));
    expect(onCreated).not.toHaveBeenCalled();
  });

  it('opens afresh after ✕, closes on Escape, keeps Tab inside and gives focus back', async () => {
    const user = userEvent.setup();
    service();
    const { drawer } = await openWizard(user);
    expect(drawer.contains(document.activeElement)).toBe(true);
    await user.clear(screen.getByLabelText('Symbol'));
    await user.type(screen.getByLabelText('Symbol'), 'SOL/USDT');
    await user.click(screen.getByRole('button', { name: 'Next' }));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(confirm).toHaveBeenCalledWith('Discard this trade?');
    expect(screen.queryByRole('dialog')).toBeNull();
    confirm.mockRestore();

    await user.click(screen.getByRole('button', { name: 'Open wizard' }));
    expect(stepLine()).toBe('Step 1 of 3 — Basics');
    expect((screen.getByLabelText('Symbol') as HTMLInputElement).value).toBe('BTC/USDT');
    const reopened = screen.getByRole('dialog');
    for (let press = 0; press < 12; press += 1) {
      await user.tab();
      expect(reopened.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Open wizard' }));
  });

  it.each<[string, (user: UserEvent) => Promise<void>]>([
    ['Escape', (user) => user.keyboard('{Escape}')],
    ['✕', (user) => user.click(screen.getByRole('button', { name: 'Close' }))],
  ])('asks before %s drops a half-filled trade, and keeps it when the trader declines', async (_case, leave) => {
    const user = userEvent.setup();
    service();
    await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.type(within(screen.getByRole('group', { name: 'Entry #1' })).getByLabelText('Price'), '64250');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await leave(user);
    expect(confirm).toHaveBeenCalledWith('Discard this trade?');
    expect(screen.getByRole('dialog', { name: 'New Trade' })).toBeTruthy();
    expect(
      (within(screen.getByRole('group', { name: 'Entry #1' })).getByLabelText('Price') as HTMLInputElement).value,
    ).toBe('64250');

    confirm.mockReturnValue(true);
    await leave(user);
    expect(screen.queryByRole('dialog')).toBeNull();
    confirm.mockRestore();
  });

  it('closes an untouched wizard on Escape without asking', async () => {
    const user = userEvent.setup();
    service();
    await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    const confirm = vi.spyOn(window, 'confirm');
    await user.keyboard('{Escape}');
    expect(confirm).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
    confirm.mockRestore();
  });

  it('moves the keyboard to the first field of each new step, so a second Enter cannot save', async () => {
    const user = userEvent.setup();
    const sent = service();
    await openWizard(user);
    screen.getByRole('button', { name: 'Next' }).focus();
    await user.keyboard('{Enter}');
    expect(stepLine()).toBe('Step 2 of 3 — Legs');
    expect(document.activeElement).toBe(screen.getByLabelText('Contract size'));
    await fillEntry(user, screen.getByRole('group', { name: 'Entry #1' }), '100', '1');
    screen.getByRole('button', { name: 'Next' }).focus();
    await user.keyboard('{Enter}');
    expect(stepLine()).toBe('Step 3 of 3 — Journal');
    expect(document.activeElement).toBe(screen.getByLabelText('Title (optional)'));
    await user.keyboard('{Enter}');
    expect(creates(sent)).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(document.activeElement).toBe(screen.getByLabelText('Contract size'));
  });

  it('reads numbers as typed: a decimal comma is sent as the decimal, a thousands blank is refused', async () => {
    const user = userEvent.setup();
    const sent = service();
    await openWizard(user);
    await user.click(screen.getByRole('button', { name: 'Next' }));
    const entry = screen.getByRole('group', { name: 'Entry #1' });
    await fillEntry(user, entry, '1 000', '0,5');
    await user.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByRole('alert').textContent).toBe('Valid price required');
    await user.clear(within(entry).getByLabelText('Price'));
    await user.type(within(entry).getByLabelText('Price'), '64250,5');
    await user.type(within(entry).getByLabelText('Stop loss'), '63000,5');
    await user.type(within(entry).getByLabelText('Take profit'), '66750,5');
    expect(within(entry).getByText('R:R 2.0000')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Next' }));
    await user.click(screen.getByRole('button', { name: 'Save trade' }));
    await waitFor(() => expect(creates(sent)).toHaveLength(1));
    expect(creates(sent)[0]?.body).toMatchObject({
      legs: [{ price: '64250.5', quantity: '0.5', planned_sl: '63000.5', planned_tp: '66750.5' }],
    });
  });

  it('counts only filled links and offers no sixth', async () => {
    const user = userEvent.setup();
    service();
    await openWizard(user);
    await fillStepsToJournal(user);
    expect(screen.getByText('No links yet — paste TradingView, Imgur, or any http(s) URL')).toBeTruthy();
    for (let count = 0; count < 5; count += 1) await user.click(screen.getByRole('button', { name: '+ Add link' }));
    expect(screen.queryByRole('button', { name: '+ Add link' })).toBeNull();
    await user.type(screen.getByLabelText('Link 2'), 'https://a');
    expect(screen.getByText('1/5 links')).toBeTruthy();
  });

  it('keeps Next disabled while the service is unreachable, and ✕ working', async () => {
    const user = userEvent.setup();
    stubService((request) => (request.path === '/health' ? problem(503, 'Unavailable') : ok([])));
    renderWithFrame(
      <ConnectionProvider lostMessage="lost" restoredMessage="restored">
        <Harness onCreated={vi.fn()} />
      </ConnectionProvider>,
    );
    await waitFor(() => expect(screen.getByText('lost')).toBeTruthy());
    await user.click(screen.getByRole('button', { name: 'Open wizard' }));
    expect((screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement).disabled).toBe(true);
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

async function fillStepsToJournal(user: UserEvent) {
  await user.click(screen.getByRole('button', { name: 'Next' }));
  await fillEntry(user, screen.getByRole('group', { name: 'Entry #1' }), '100', '1');
  await user.click(screen.getByRole('button', { name: 'Next' }));
}
