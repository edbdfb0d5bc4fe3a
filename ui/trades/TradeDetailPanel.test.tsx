import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TradeDetailPanel } from './TradeDetailPanel';
import { renderWithFrame } from './renderWithFrame';
import { EMOTIONS, leg, ok, problem, stubService, trade, type Reply, type SentRequest } from './serviceStub';

afterEach(() => {
  vi.unstubAllGlobals();
});

const kTrade = trade({
  id: 't1',
  status: 'closed',
  pnl: '145',
  title: 'Breakout',
  journal: 'Entered on retest.\nHeld to target.',
  emotion_id: 'emo-calm',
  chart_links: ['https://tv.com/a', 'javascript:alert(1)'],
  legs: [
    leg({ id: 'a', price: '65000', quantity: '0.1', planned_sl: '64000', planned_tp: '67000' }),
    leg({ id: 'b', leg_type: 'exit', price: '66500', quantity: '0.1' }),
  ],
});

function service(patchReply: Reply = ok(kTrade)): SentRequest[] {
  return stubService((request) => {
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.method === 'PATCH' && request.path === '/trades/t1') return patchReply;
    return undefined;
  });
}

const patches = (sent: SentRequest[]) =>
  sent.filter((request) => request.method === 'PATCH').map((request) => request.body);

function legRow(type: string): HTMLElement {
  const row = screen.getAllByRole('row').find((item) => item.firstElementChild?.textContent === type);
  if (!row) throw new Error(`no ${type} row`);
  return row;
}

describe('TradeDetailPanel', () => {
  it('shows the trade: figures, legs, notes with their line breaks, and only safe links as links', () => {
    service();
    renderWithFrame(
      <TradeDetailPanel
        trade={kTrade}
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
      within(legRow('Entry'))
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    ).toEqual(['Entry', '65000', '0.1', '64000', '67000']);
    expect(
      within(legRow('Exit'))
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    ).toEqual(['Exit', '66500', '0.1', '—', '—']);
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
    const user = userEvent.setup();
    const sent = service();
    const onUpdated = vi.fn();
    renderWithFrame(<TradeDetailPanel trade={kTrade} loading={false} onUpdated={onUpdated} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const stop = within(legRow('Entry')).getByLabelText('SL');
    await user.clear(stop);
    await user.type(stop, '64500');
    await user.click(screen.getByRole('button', { name: '+ Add link' }));
    await user.type(screen.getByLabelText('Link 3'), '  tradingview.com/x  ');
    await user.click(screen.getByRole('button', { name: '+ Add link' }));
    await user.click(screen.getByRole('button', { name: 'Save' }));

    await waitFor(() => expect(onUpdated).toHaveBeenCalled());
    expect(patches(sent)).toEqual([
      {
        title: 'Breakout',
        journal: 'Entered on retest.\nHeld to target.',
        emotion_id: 'emo-calm',
        chart_links: ['https://tv.com/a', 'javascript:alert(1)', 'tradingview.com/x'],
        legs: [{ id: 'a', price: '65000', quantity: '0.1', planned_sl: '64500', planned_tp: '67000' }],
      },
    ]);
    expect(await screen.findByText('Journal updated')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
  });

  it('clears the emotion and a take-profit, and sends no legs when only the notes changed', async () => {
    const user = userEvent.setup();
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={kTrade} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await screen.findByRole('option', { name: 'Calm' });
    await user.selectOptions(screen.getByLabelText('Emotion'), 'Emotion');
    await user.type(screen.getByLabelText('Journal notes'), ' More.');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(1));
    const [first] = patches(sent) as Record<string, unknown>[];
    expect(first).toMatchObject({ clear_emotion_id: true, journal: 'Entered on retest.\nHeld to target. More.' });
    expect(first).not.toHaveProperty('emotion_id');
    expect(first).not.toHaveProperty('legs');

    await user.click(await screen.findByRole('button', { name: 'Edit' }));
    await user.clear(within(legRow('Entry')).getByLabelText('TP'));
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(patches(sent)).toHaveLength(2));
    expect((patches(sent)[1] as Record<string, unknown>).legs).toEqual([
      { id: 'a', price: '65000', quantity: '0.1', planned_sl: '64000', planned_tp: '' },
    ]);
  });

  it('keeps typed texts through Cancel but takes the legs afresh, and sends nothing', async () => {
    const user = userEvent.setup();
    const sent = service();
    renderWithFrame(<TradeDetailPanel trade={kTrade} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const title = screen.getByLabelText('Title (optional)');
    await user.clear(title);
    await user.type(title, 'Retitled');
    await user.type(within(legRow('Exit')).getByLabelText('Price'), '9');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('66500')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    expect((screen.getByLabelText('Title (optional)') as HTMLInputElement).value).toBe('Retitled');
    expect((within(legRow('Exit')).getByLabelText('Price') as HTMLInputElement).value).toBe('66500');
    expect(patches(sent)).toEqual([]);
  });

  it('keeps editing with the form as it was when the save fails', async () => {
    const user = userEvent.setup();
    service(problem(500, 'Internal error'));
    const onUpdated = vi.fn();
    renderWithFrame(<TradeDetailPanel trade={kTrade} loading={false} onUpdated={onUpdated} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.type(screen.getByLabelText('Journal notes'), '!');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Could not save changes')).toBeTruthy();
    expect((screen.getByLabelText('Journal notes') as HTMLTextAreaElement).value).toBe(
      'Entered on retest.\nHeld to target.!',
    );
    expect(onUpdated).not.toHaveBeenCalled();
  });

  it('ends editing when the host hands over a reloaded copy with other notes', async () => {
    const user = userEvent.setup();
    service();
    const { rerenderWith } = renderWithFrame(<TradeDetailPanel trade={kTrade} loading={false} />);
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.type(screen.getByLabelText('Journal notes'), ' draft');
    rerenderWith(<TradeDetailPanel trade={{ ...kTrade, journal: 'Changed elsewhere' }} loading={false} />);
    expect(await screen.findByText('Changed elsewhere')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    expect((screen.getByLabelText('Journal notes') as HTMLTextAreaElement).value).toBe('Changed elsewhere');
  });
});
