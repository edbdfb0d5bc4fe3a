import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { createI18n } from '../i18n/setup';
import { ChartLinksEditor } from './ChartLinksEditor';

function Editor({ start, guided }: { start: string[]; guided?: boolean }) {
  const [links, setLinks] = useState(start);
  return (
    <I18nextProvider i18n={createI18n('en')}>
      <ChartLinksEditor links={links} onChange={setLinks} guided={guided} />
      <output>{JSON.stringify(links)}</output>
    </I18nextProvider>
  );
}

const shown = () => JSON.parse(screen.getByRole('status').textContent ?? '[]') as string[];

describe('ChartLinksEditor', () => {
  it('edits, removes and adds links in place, and offers no sixth field', async () => {
    const user = userEvent.setup();
    render(<Editor start={['https://a.example', 'https://b.example', '']} />);
    // Pasted, as a link usually arrives: typed key by key it took seconds on a busy machine.
    await user.click(screen.getByRole('textbox', { name: 'Link 3' }));
    await user.paste('https://c.example');
    await user.click(screen.getAllByRole('button', { name: 'Remove' })[0]!);
    expect(shown()).toEqual(['https://b.example', 'https://c.example']);
    for (let added = 0; added < 3; added += 1) await user.click(screen.getByRole('button', { name: '+ Add link' }));
    expect(shown()).toEqual(['https://b.example', 'https://c.example', '', '', '']);
    expect(screen.queryByRole('button', { name: '+ Add link' })).toBeNull();
  });

  it.each([
    [[], '0/5 links', true],
    [['https://a.example', ' '], '1/5 links', false],
  ])('guided, with %j it counts %s and shows the empty-list hint: %s', (links, count, hint) => {
    render(<Editor start={links} guided />);
    expect(screen.getByText(count)).toBeTruthy();
    expect(screen.queryByText(/No links yet/) !== null).toBe(hint);
  });

  it('without guidance shows only the fields', () => {
    render(<Editor start={[]} />);
    expect(screen.queryByText(/^\d+\/5 links$/)).toBeNull();
    expect(screen.queryByText(/No links yet/)).toBeNull();
  });
});
