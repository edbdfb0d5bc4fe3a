import { useRef, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Card } from '../../shared/Card';

type ImportCardProps = {
  /** While a file is loaded the mapper takes over and the chooser is hidden. */
  fileLoaded: boolean;
  isOnline: boolean;
  onFile: (file: File) => void;
};

export function ImportCard({ fileLoaded, isOnline, onFile }: ImportCardProps) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.target.files?.[0];
    // Emptied after every choice, so choosing the same file again is a new choice.
    event.target.value = '';
    if (chosen) onFile(chosen);
  };

  return (
    <Card className="flex flex-col gap-3 p-5">
      <div>
        <h2 className="text-base font-semibold text-text-primary">{t('import.importTitle')}</h2>
        <p className="mt-1 text-sm text-text-secondary">{t('import.importHint')}</p>
      </div>
      {!fileLoaded && (
        <>
          <input
            ref={input}
            type="file"
            accept=".csv,text/csv"
            className="hidden"
            aria-label={t('import.importButton')}
            tabIndex={-1}
            onChange={onChange}
          />
          <div>
            <button
              type="button"
              className="btn-secondary disabled:cursor-not-allowed disabled:opacity-50"
              disabled={!isOnline}
              onClick={() => input.current?.click()}
            >
              {t('import.importButton')}
            </button>
          </div>
          {/* Focusable, so that a keyboard can scroll a long sample line. */}
          <pre
            tabIndex={0}
            className="overflow-x-auto rounded-[var(--radius-control)] bg-glass p-3 font-data text-xs text-text-secondary shadow-[var(--shadow-border)]"
          >
            {t('import.csvTemplate')}
          </pre>
        </>
      )}
    </Card>
  );
}
