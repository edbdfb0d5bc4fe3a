import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import type { CatalogItem } from '../api/catalogs';
import { createI18n } from '../i18n/setup';
import type { Language } from '../i18n/language';
import { CatalogListEditor } from './CatalogListEditor';

const items: CatalogItem[] = [
  { id: 'e1', name: 'Calm', color: '#0f7b6c', is_system: true },
  { id: 'e2', name: 'Patient' },
];

type Options = { onAdd?: (name: string) => Promise<void>; adding?: boolean; disabled?: boolean; language?: Language };

function renderEditor({
  onAdd = vi.fn(async () => {}),
  adding = false,
  disabled = false,
  language = 'en',
}: Options = {}) {
  const view = render(
    <I18nextProvider i18n={createI18n(language)}>
      <CatalogListEditor title="Emotions" items={items} onAdd={onAdd} adding={adding} disabled={disabled} />
    </I18nextProvider>,
  );
  const card = screen.getByRole('region', { name: 'Emotions' });
  return { view, card, onAdd };
}

describe('CatalogListEditor', () => {
  it('lists the entries in the given order, marking system entries and filling dots with their colour', () => {
    const { card } = renderEditor();
    const lines = within(card).getAllByRole('listitem');
    expect(lines.map((line) => line.textContent)).toEqual(['Calm(system)', 'Patient']);
    const [calmDot, patientDot] = lines.map((line) => line.querySelector('[aria-hidden="true"]') as HTMLElement);
    expect(calmDot?.style.backgroundColor).toBe('rgb(15, 123, 108)');
    expect(patientDot?.style.backgroundColor).toBe('');
  });

  it('marks system entries in Turkish too', () => {
    const { card } = renderEditor({ language: 'tr' });
    expect(within(card).getByText('(sistem)')).toBeTruthy();
    expect(within(card).getByRole('button', { name: 'Ekle' })).toBeTruthy();
  });

  it('sends the name trimmed, from the button or the Enter key, and empties the field afterwards', async () => {
    const user = userEvent.setup();
    const { card, onAdd } = renderEditor();
    const field = within(card).getByRole('textbox', { name: 'Name' });
    await user.type(field, '  Greedy  ');
    await user.click(within(card).getByRole('button', { name: 'Add' }));
    expect(onAdd).toHaveBeenLastCalledWith('Greedy');
    expect((field as HTMLInputElement).value).toBe('');
    await user.type(field, ' Bored {Enter}');
    expect(onAdd).toHaveBeenLastCalledWith('Bored');
    expect((field as HTMLInputElement).value).toBe('');
  });

  it('keeps the field until the add has been handled', async () => {
    const user = userEvent.setup();
    let finish = () => {};
    const onAdd = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { card } = renderEditor({ onAdd });
    const field = within(card).getByRole('textbox', { name: 'Name' }) as HTMLInputElement;
    await user.type(field, 'Hopeful{Enter}');
    expect(field.value).toBe('Hopeful');
    finish();
    await vi.waitFor(() => expect(field.value).toBe(''));
  });

  it('refuses a name of blanks only: the button stays disabled and Enter does nothing', async () => {
    const user = userEvent.setup();
    const { card, onAdd } = renderEditor();
    await user.type(within(card).getByRole('textbox', { name: 'Name' }), '   {Enter}');
    expect((within(card).getByRole('button', { name: 'Add' }) as HTMLButtonElement).disabled).toBe(true);
    expect(onAdd).not.toHaveBeenCalled();
  });

  it.each([
    ['while adding', { adding: true }, 'Loading…'],
    ['while offline', { disabled: true }, 'Add'],
  ])('locks the field and the button %s', (_case, options, label) => {
    const { card } = renderEditor(options);
    expect((within(card).getByRole('textbox', { name: 'Name' }) as HTMLInputElement).disabled).toBe(true);
    expect((within(card).getByRole('button', { name: label }) as HTMLButtonElement).disabled).toBe(true);
  });
});
