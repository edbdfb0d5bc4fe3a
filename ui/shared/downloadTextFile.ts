// WebKit reads a blob address only once the download has been accepted, a
// moment after the click; released at once, the file would arrive empty or not at all.
const RELEASE_DELAY_MS = 30_000;

/** The media type of every file the journal saves. */
export const CSV_FILE_TYPE = 'text/csv;charset=utf-8';

/** Hands `content` to the web view as a CSV download named `name`, then releases the in-memory file. */
export function downloadTextFile(name: string, content: string | Blob): void {
  const file = typeof content === 'string' ? new Blob([content], { type: CSV_FILE_TYPE }) : content;
  const url = URL.createObjectURL(file);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_DELAY_MS);
}
