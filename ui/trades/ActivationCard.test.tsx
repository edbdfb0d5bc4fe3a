import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ActivationCard } from './ActivationCard';
import { renderWithFrame } from '../test/renderWithFrame';
import { EMOTIONS, ok, problem, stubService, trade, type Reply } from '../test/fakeService';

afterEach(() => {
  vi.unstubAllGlobals();
});

function service(create: () => Reply | Promise<Reply>) {
  return stubService((request) => {
    if (request.path === '/emotions') return ok(EMOTIONS);
    if (request.method === 'POST' && request.path === '/trades') return create();
    return undefined;
  });
}

describe('ActivationCard', () => {
  it('loads the demo trade once however often it is pressed, then reports it', async () => {
    const user = userEvent.setup();
    let finish: (reply: Reply) => void = () => undefined;
    const sent = service(() => new Promise((resolve) => (finish = resolve)));
    const onActivated = vi.fn();
    renderWithFrame(<ActivationCard onOpenWizard={vi.fn()} onActivated={onActivated} />);
    await user.click(screen.getByRole('button', { name: 'Load demo trade' }));
    const busy = await screen.findByRole('button', { name: 'Loading…' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await user.click(busy);
    await waitFor(() => expect(sent.filter((request) => request.method === 'POST')).toHaveLength(1));
    finish({ status: 201, body: trade() });
    expect(await screen.findByText('Demo trade added')).toBeTruthy();
    expect(onActivated).toHaveBeenCalledTimes(1);
    expect(sent.filter((request) => request.method === 'POST')).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Load demo trade' })).toBeTruthy();
  });

  it('says so when the demo trade cannot be loaded, and opens the wizard on request', async () => {
    const user = userEvent.setup();
    service(() => problem(500, 'Internal error'));
    const onOpenWizard = vi.fn();
    const onActivated = vi.fn();
    renderWithFrame(<ActivationCard onOpenWizard={onOpenWizard} onActivated={onActivated} />);
    await user.click(screen.getByRole('button', { name: 'Load demo trade' }));
    expect(await screen.findByText('Could not load demo trade')).toBeTruthy();
    expect(onActivated).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Log first trade' }));
    expect(onOpenWizard).toHaveBeenCalledTimes(1);
  });
});
