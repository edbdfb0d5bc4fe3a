import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { FILE_FORMATS, type FileFormatId } from '../fills/fileFormats';

type FileFormatChoiceProps = {
  value: FileFormatId;
  /** The format the file's header names; the trader may choose another. */
  recognised: FileFormatId;
  disabled: boolean;
  onChange: (format: FileFormatId) => void;
};

/** "File format": how the loaded file is read, preset from its header line. */
export function FileFormatChoice({ value, recognised, disabled, onChange }: FileFormatChoiceProps) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-xs font-medium text-text-secondary">
        {t('exchangeImport.fileFormat')}
      </label>
      <select
        id={id}
        className="input-field"
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value as FileFormatId)}
      >
        {FILE_FORMATS.map((format) => (
          <option key={format} value={format}>
            {t(`exchangeImport.formats.${format}`)}
          </option>
        ))}
      </select>
      {recognised !== 'generic' && (
        <p className="text-xs text-text-secondary">
          {t('exchangeImport.recognised', { format: t(`exchangeImport.formats.${recognised}`) })}
        </p>
      )}
    </div>
  );
}
