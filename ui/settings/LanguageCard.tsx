import { useTranslation } from 'react-i18next';
import { LANGUAGES, type Language } from '../i18n/language';
import { useLanguage } from '../i18n/useLanguage';
import { Card } from '../shared/Card';
import { classNames } from '../shared/classNames';

// Each language is named in itself, so a trader finds their own whatever is shown now.
const LANGUAGE_NAMES: Record<Language, string> = { en: 'English', tr: 'Türkçe' };

export function LanguageCard() {
  const { t } = useTranslation();
  const { language, changeLanguage } = useLanguage();
  return (
    <Card className="p-5">
      <h2 className="text-base font-semibold text-text-primary">{t('settings.language')}</h2>
      <div className="mt-3 flex gap-2" role="group" aria-label={t('settings.language')}>
        {LANGUAGES.map((choice) => (
          <button
            key={choice}
            type="button"
            lang={choice}
            className={classNames('chip', choice === language && 'chip-active')}
            aria-pressed={choice === language}
            onClick={() => {
              if (choice !== language) void changeLanguage(choice);
            }}
          >
            {LANGUAGE_NAMES[choice]}
          </button>
        ))}
      </div>
    </Card>
  );
}
