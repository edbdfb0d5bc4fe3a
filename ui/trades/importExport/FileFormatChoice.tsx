import { useTranslation } from 'react-i18next';
import { FILE_FORMATS, type FileFormatId } from '../fills/fileFormats';
import { LabelledSelect } from './LabelledSelect';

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
  return (
    <LabelledSelect
      label={t('exchangeImport.fileFormat')}
      value={value}
      options={FILE_FORMATS.map((format) => ({ value: format, text: t(`exchangeImport.formats.${format}`) }))}
      disabled={disabled}
      onChange={(format) => onChange(format as FileFormatId)}
    >
      {recognised !== 'generic' && (
        <p className="text-xs text-text-secondary">
          {t('exchangeImport.recognised', { format: t(`exchangeImport.formats.${recognised}`) })}
        </p>
      )}
    </LabelledSelect>
  );
}
