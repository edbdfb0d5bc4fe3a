import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TradeDetailPanel } from './TradeDetailPanel';
import { renderWithFrame } from '../test/renderWithFrame';
import type { Trade } from '../api/trades';
import { EMOTIONS, leg, ok, problem, stubService, trade, type Reply, type SentRequest } from '../test/fakeService';

afterEach(() => {
  vi.unstubAllGlobals();
});

const TRADE = trade({
  id: 't1',
  status: 'closed',
  pnl: '145',
  title: 'Breakout',
  journal: 'Entered on retest.\nHeld to target.',
  emotion_id: 'emo-calm',
  chart_links: ['https://tv.com/a', 'javascript:alert(1)'],
  futures: { leverage: 10, margin_type: 'cross', funding_fees: '-1.5' },
  legs: [
    leg({ id: 'a', price: '65000', quantity: '0.1', planned_sl: '64000', planned_tp: '67000' }),
    leg({ id: 'b', leg_type: 'exit', price: '66500', quantity: '0.1', fees: '2.5' }),
  ],
});
/** The same trade with only web links, as the service stores them. */
const EDITABLE: Trade = { ...TRADE, chart_links: ['https://tv.com/a'] };

function service(patchReply: Reply = ok(TRADE)): SentRequest[] {
  return stubService((request) => {
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.path === '/strategies') return ok([{ id: 'str-1', name: 'Breakout' }]);
    if (request.path === '/tags') return ok([{ id: 'tag-a', name: 'news', color: '#123456' }]);
    if (request.method === 'PATCH' && request.path === '/trades/t1') return patchReply;
    return undefined;
  });
}

const patches = (sent: SentRequest[]) =>
  sent.filter((request) => request.method === 'PATCH').map((request) => request.body);

function legRow(label: string): HTMLElement {
  return screen.getByRole('rowheader', { name: label }).closest('tr') as HTMLElement;
}

describe('TradeDetailPanel', () => {
  it('shows the trade: figures, legs, notes with their line breaks, and only safe links as links', () => {
    service();
    renderWithFrame(
      <TradeDetailPanel
        trade={TRADE}
        loading={false}
        emotionName="Calm"
        emotionColor="#0f7b6c"
        tagItems={[{ id: 'g', name: 'btc', color: '#123456' }]}
      />,
    );
    expect(screen.getByRole('heading', { name: 'BTC/USDT' })).toBeTruthy();
    expect(screen.getByText('Binance · futures · long')).toBeTruthy();
    expect(screen.getByText('#btc')).toBeTruthy();
    expect(screen.getByText('+$145.00').className).toContain('text-profit');
    expect(
      within(legRow('Entry #1'))
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    ).toEqual(['65000', '0.1', '64000', '67000', '0']);
    expect(
      within(legRow('Exit #2'))
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    ).toEqual(['66500', '0.1', '—', '—', '2.5']);
    // Each leg's time, on the account's clock (UTC here).
    expect(screen.getByText('Entry #1 time:', { exact: false }).textContent).toBe('Entry #1 time: Jun 28, 2026, 10:00');
    expect(screen.getByText(/Entered on retest\.\s+Held to target\./)).toBeTruthy();
    const link = screen.getByRole('link', { name: 'https://tv.com/a' });
    expect(link.getAttribute('target')).toBe('_blank');
    expect(link.getAttribute('rel')).toBe('noopener noreferrer');
    expect(screen.queryByRole('link', { name: /javascript/ })).toBeNull();
    expect(screen.getByText('javascript:alert(1)')).toBeTruthy();
  });

  it('shows no legs table and no links for a trade without them, and the placeholder without a trade', () => {
    service();
    const { rerenderWith } = renderWithFrame(
      <TradeDetailPanel trade={trade({ legs: [], chart_links: [] })} loading={false} />,
    );
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.queryByText('Chart / screenshot links')).toBeNull();
    rerenderWith(<TradeDetailPanel trade={null} loading={false} />);
    expect(screen.getByText('No trade selected')).toBeTruthy();
  });

  it('saves the texts on every save and only the leg whose stop-loss changed, with all four values', async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    const onUpdated = vi.fn();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} onUpdated={onUpdated} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const stop = screen.getByLabelText('Entry #1: SL');
    await user.clear(stop);
    await user.type(stop, '64500');
    await user.click(screen.getByRole('button', { name: '+ Add link' }));
    // Pasted, as links are: one change rather than thirty keystrokes.
    await user.click(screen.getByLabelText('Link 2'));
    await user.paste('  https://tradingview.com/x  ');
    await user.click(screen.getByRole('button', { name: '+ Add link' }));
    await user.click(screen.getByRole('button', { name: 'Save' }));

    await waitFor(() => expect(onUpdated).toHaveBeenCalled());
    expect(patches(sent)).toEqual([
      {
        title: 'Breakout',
        journal: 'Entered on retest.\nHeld to target.',
        emotion_id: 'emo-calm',
        chart_links: ['https://tv.com/a', 'https://tradingview.com/x'],
        legs: [{ id: 'a', price: '65000', quantity: '0.1', planned_sl: '64500', planned_tp: '67000' }],
      },
    ]);
    expect(await screen.findByText('Journal updated')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
  });

  it('clears the emotion and a take-profit, and sends no legs when only the notes changed', async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await screen.findByRole('option', { name: 'Calm' });
    await user.selectOptions(screen.getByLabelText('Emotion'), '—');
    await user.type(screen.getByLabelText('Journal notes'), ' More.');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(1));
    const [first] = patches(sent) as Record<string, unknown>[];
    expect(first).toMatchObject({ clear_emotion_id: true, journal: 'Entered on retest.\nHeld to target. More.' });
    expect(first).not.toHaveProperty('emotion_id');
    expect(first).not.toHaveProperty('legs');
    for (const untouched of ['side', 'symbol', 'market_type', 'futures', 'tag_ids', 'strategy_id', 'followed_plan'])
      expect(first).not.toHaveProperty(untouched);

    await user.click(await screen.findByRole('button', { name: 'Edit' }));
    await user.clear(screen.getByLabelText('Entry #1: TP'));
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(2));
    expect((patches(sent)[1] as Record<string, unknown>).legs).toEqual([
      { id: 'a', price: '65000', quantity: '0.1', planned_sl: '64000', planned_tp: '' },
    ]);
  });

  it('keeps typed texts through Cancel but takes the legs afresh, and sends nothing', async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={TRADE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const title = screen.getByLabelText('Title (optional)');
    await user.clear(title);
    await user.type(title, 'Retitled');
    await user.type(screen.getByLabelText('Exit #2: Price'), '9');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('66500')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    expect((screen.getByLabelText('Title (optional)') as HTMLInputElement).value).toBe('Retitled');
    expect((screen.getByLabelText('Exit #2: Price') as HTMLInputElement).value).toBe('66500');
    expect(patches(sent)).toEqual([]);
  });

  it('keeps editing with the form as it was when the save fails', async () => {
    const user = userEvent.setup({ delay: null });
    service(problem(500, 'Internal error'));
    const onUpdated = vi.fn();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} onUpdated={onUpdated} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.type(screen.getByLabelText('Journal notes'), '!');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Could not save changes')).toBeTruthy();
    expect((screen.getByLabelText('Journal notes') as HTMLTextAreaElement).value).toBe(
      'Entered on retest.\nHeld to target.!',
    );
    expect(onUpdated).not.toHaveBeenCalled();
  });

  it('keeps an open edit through a reloaded copy of the same trade, and ends it, saying so, when the trade changed', async () => {
    const user = userEvent.setup({ delay: null });
    service();
    const { rerenderWith } = renderWithFrame(<TradeDetailPanel trade={TRADE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.type(screen.getByLabelText('Journal notes'), ' draft');
    await user.clear(screen.getByLabelText('Symbol'));
    await user.type(screen.getByLabelText('Symbol'), 'ETH/USDT');
    rerenderWith(<TradeDetailPanel trade={structuredClone(TRADE)} loading={false} />);
    expect((screen.getByLabelText('Journal notes') as HTMLTextAreaElement).value).toBe(
      'Entered on retest.\nHeld to target. draft',
    );
    expect((screen.getByLabelText('Symbol') as HTMLInputElement).value).toBe('ETH/USDT');
    expect(screen.queryByText(/changed elsewhere/)).toBeNull();

    rerenderWith(<TradeDetailPanel trade={{ ...TRADE, journal: 'Changed elsewhere' }} loading={false} />);
    expect(await screen.findByText('Changed elsewhere')).toBeTruthy();
    expect(screen.getByText(/changed elsewhere, so your unsaved correction was closed/).getAttribute('role')).toBe(
      'status',
    );
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    expect((screen.getByLabelText('Journal notes') as HTMLTextAreaElement).value).toBe('Changed elsewhere');
  });

  it('corrects the instrument, futures settings, strategy, tags, plan flag, fees and times, numbers as typed', async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.selectOptions(screen.getByLabelText('Side'), 'short');
    await user.clear(screen.getByLabelText('Symbol'));
    await user.type(screen.getByLabelText('Symbol'), ' ETH/USDT ');
    await user.clear(screen.getByLabelText('Exchange'));
    await user.type(screen.getByLabelText('Exchange'), 'Bybit');
    await user.clear(screen.getByLabelText('Contract size'));
    await user.type(screen.getByLabelText('Contract size'), '0,5');
    await user.clear(screen.getByLabelText('Leverage'));
    await user.type(screen.getByLabelText('Leverage'), '20');
    await user.selectOptions(screen.getByLabelText('Margin type'), 'isolated');
    await user.selectOptions(await screen.findByLabelText('Strategy'), 'Breakout');
    await user.click(await screen.findByRole('button', { name: 'news' }));
    await user.click(screen.getByLabelText('Followed plan'));
    const entryPrice = screen.getByLabelText('Entry #1: Price');
    await user.clear(entryPrice);
    await user.type(entryPrice, '65000,5');
    const exitFees = screen.getByLabelText('Exit #2: Fees');
    await user.clear(exitFees);
    await user.type(exitFees, '3,25');
    fireEvent.change(screen.getByLabelText('Exit #2 time'), { target: { value: '2026-06-29T08:15' } });
    await user.click(screen.getByRole('button', { name: 'Save' }));

    await waitFor(() => expect(patches(sent)).toHaveLength(1));
    expect(patches(sent)[0]).toEqual({
      side: 'short',
      symbol: 'ETH/USDT',
      exchange: 'Bybit',
      contract_size: '0.5',
      futures: { leverage: '20', margin_type: 'isolated', funding_fees: '-1.5' },
      title: 'Breakout',
      journal: 'Entered on retest.\nHeld to target.',
      emotion_id: 'emo-calm',
      strategy_id: 'str-1',
      tag_ids: ['tag-a'],
      followed_plan: true,
      chart_links: ['https://tv.com/a'],
      legs: [
        { id: 'a', price: '65000.5', quantity: '0.1', planned_sl: '64000', planned_tp: '67000' },
        {
          id: 'b',
          price: '66500',
          quantity: '0.1',
          planned_sl: '',
          planned_tp: '',
          fees: '3.25',
          executed_at: new Date(2026, 5, 29, 8, 15).toISOString(),
        },
      ],
    });
  });

  it('moves a trade to spot with a spot side and drops its futures settings', async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.click(screen.getByRole('button', { name: 'Spot' }));
    expect(screen.queryByLabelText('Leverage')).toBeNull();
    expect(
      within(screen.getByLabelText('Side'))
        .getAllByRole('option')
        .map((option) => option.textContent),
    ).toEqual(['buy', 'sell']);
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(1));
    expect(patches(sent)[0]).toMatchObject({ market_type: 'spot', side: 'buy' });
    expect(patches(sent)[0]).not.toHaveProperty('futures');
  });

  it.each([
    ['a blank symbol', 'Symbol', '  ', 'Symbol is required'],
    ['a price with a thousands blank', 'Entry #1: Price', '65 000', 'Entry #1: Valid price required'],
    ['negative fees on the exit', 'Exit #2: Fees', '-1', 'Exit #2: Fees must be a number of 0 or more'],
    ['an unreadable leverage', 'Leverage', 'x10', 'Invalid leverage'],
    ['a contract size of 0', 'Contract size', '0', 'Valid contract size required'],
    ['a link without a web scheme', 'Link 1', 'tv.com/a', 'Link must start with http:// or https://'],
  ])("refuses %s with the wizard's message and sends nothing", async (_name, label, typed, message) => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const field = screen.getByLabelText(label);
    await user.clear(field);
    await user.type(field, typed);
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(patches(sent)).toEqual([]);
  });

  it('names a refused leg as the panel shows it, in Turkish too', async () => {
    const user = userEvent.setup({ delay: null });
    service(
      problem(422, 'Validation failed', [
        { field: 'legs[1].quantity', message: 'must not exit more than the total entry quantity' },
      ]),
    );
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />, {}, 'tr');
    await user.click(screen.getByRole('button', { name: 'Düzenle' }));
    await user.type(screen.getByLabelText('Çıkış #2: Miktar'), '5');
    await user.click(screen.getByRole('button', { name: 'Kaydet' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Çıkış #2: Çıkışların toplamı girişlerden fazla olamaz',
    );
  });

  it("removes a stored exit and adds a new one under the wizard's rules, and sends both", async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.click(screen.getByRole('button', { name: 'Remove: Exit #2' }));
    expect(screen.queryByRole('rowheader', { name: 'Exit #2' })).toBeNull();
    // The last leg left cannot go, as in the wizard.
    expect(screen.queryByRole('button', { name: 'Remove: Entry #1' })).toBeNull();
    await user.click(screen.getByRole('button', { name: '+ Add exit' }));
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Exit #2: Valid price required');
    expect(patches(sent)).toEqual([]);
    await user.type(screen.getByLabelText('Exit #2: Price'), '66600,5');
    await user.type(screen.getByLabelText('Exit #2: Qty'), '0,1');
    fireEvent.change(screen.getByLabelText('Exit #2 time'), { target: { value: '2026-06-29T08:15' } });
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(1));
    const patch = patches(sent)[0] as Record<string, unknown>;
    expect(patch.removed_leg_ids).toEqual(['b']);
    expect(patch.new_legs).toEqual([
      { leg_type: 'exit', price: '66600.5', quantity: '0.1', fees: '0', executed_at: '2026-06-29T08:15:00.000Z' },
    ]);
    expect(patch).not.toHaveProperty('legs');
  });

  it('takes back an added leg, and starts again from the stored legs after Cancel', async () => {
    const user = userEvent.setup({ delay: null });
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={EDITABLE} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.click(screen.getByRole('button', { name: '+ Add entry' }));
    await user.click(screen.getByRole('button', { name: 'Remove: Entry #1' }));
    expect(screen.getByRole('rowheader', { name: 'Entry #2' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Remove: Entry #2' }));
    expect(screen.getAllByRole('rowheader').map((header) => header.textContent)).toEqual(['Exit #1']);
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    expect(screen.getAllByRole('rowheader').map((header) => header.textContent)).toEqual(['Entry #1', 'Exit #2']);
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(1));
    expect(patches(sent)[0]).not.toHaveProperty('removed_leg_ids');
    expect(patches(sent)[0]).not.toHaveProperty('new_legs');
  });
});
