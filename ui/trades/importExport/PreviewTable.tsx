import { useTranslation } from 'react-i18next';
import type { NumberedImportRow } from '../csv/importRows';

const COLUMNS = ['symbol', 'side', 'price', 'quantity', 'exchange'] as const;

/** The rows as they will be sent, defaults filled in. */
export function PreviewTable({ rows }: { rows: readonly NumberedImportRow[] }) {
  const { t } = useTranslation();
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-left text-sm">
        <thead>
          <tr className="border-b border-glass-border text-xs text-text-secondary">
            {COLUMNS.map((column) => (
              <th key={column} scope="col" className="px-2 py-1.5 font-medium">
                {t(`import.fields.${column}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map(({ rowNumber, row }) => (
            <tr key={rowNumber} className="border-b border-glass-border last:border-b-0">
              {COLUMNS.map((column) => (
                <td
                  key={column}
                  className={`max-w-40 truncate px-2 py-1.5 ${column === 'price' || column === 'quantity' ? 'font-data' : ''}`}
                >
                  {row[column]}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
