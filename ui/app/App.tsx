import { useTranslation } from 'react-i18next';
import { Logo } from '../shared/Logo';

/** The start screen until the signed-in frame and its routes take over: the brand as the sign-in screen shows it. */
export function App() {
  const { t } = useTranslation();
  return (
    <main className="flex h-full flex-col items-center justify-center bg-bg-base p-6 text-center">
      <Logo size={36} showWordmark wordmarkClassName="text-lg font-bold" />
      <h1 className="mt-4 text-2xl font-bold text-text-primary">{t('app.title')}</h1>
      <p className="text-sm text-text-secondary">{t('app.subtitle')}</p>
    </main>
  );
}
