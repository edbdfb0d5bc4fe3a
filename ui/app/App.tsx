import { useTranslation } from 'react-i18next';
import { Logo } from '../shared/Logo';

/** The start screen until the signed-in frame and its routes take over. */
export function App() {
  const { t } = useTranslation();
  return (
    <main className="flex h-full flex-col items-center justify-center gap-3 bg-base">
      <Logo size={40} showWordmark />
      <p className="text-sm text-text-secondary">{t('app.subtitle')}</p>
    </main>
  );
}
