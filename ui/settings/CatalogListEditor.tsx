import { useId, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { CatalogItem } from '../api/catalogs';

type CatalogListEditorProps = {
  title: string;
  items: readonly CatalogItem[];
  /** Adds the trimmed name; reports its own failures and always completes. */
  onAdd: (name: string) => Promise<void>;
  adding: boolean;
  disabled: boolean;
};

/** One catalog as a card: its entries in the service's order and a field to add one more. */
export function CatalogListEditor({ title, items, onAdd, adding, disabled }: CatalogListEditorProps) {
  const { t } = useTranslation();
  const headingId = useId();
  const [name, setName] = useState('');
  const trimmed = name.trim();
  const locked = disabled || adding;

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (trimmed === '' || locked) return;
    await onAdd(trimmed);
    setName('');
  };

  return (
    <section aria-labelledby={headingId} className="glass-panel flex flex-col gap-3 p-4">
      <h3 id={headingId} className="text-xs font-semibold tracking-wide text-text-secondary uppercase">
        {title}
      </h3>
      <ul className="flex flex-col gap-1">
        {items.map((item) => (
          <li key={item.id} className="flex min-w-0 items-center gap-2 text-sm text-text-primary">
            <span
              aria-hidden="true"
              className={
                item.color
                  ? 'size-2.5 shrink-0 rounded-full'
                  : 'size-2.5 shrink-0 rounded-full border border-text-tertiary'
              }
              style={item.color ? { backgroundColor: item.color } : undefined}
            />
            <span className="truncate">{item.name}</span>
            {item.is_system && <span className="shrink-0 text-xs text-text-secondary">({t('settings.system')})</span>}
          </li>
        ))}
      </ul>
      <form className="mt-auto flex gap-2" onSubmit={(event) => void submit(event)}>
        <input
          className="input-field min-w-0 flex-1"
          aria-label={t('settings.addName')}
          placeholder={t('settings.addName')}
          value={name}
          disabled={locked}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="submit" className="btn-primary shrink-0" disabled={locked || trimmed === ''}>
          {adding ? t('common.loading') : t('settings.add')}
        </button>
      </form>
    </section>
  );
}
