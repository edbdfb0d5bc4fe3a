// WebKit reads a blob address only once the download has been accepted, a
// moment after the click; released at once, the file would arrive empty or not at all.
const kReleaseDelayMs = 30_000;

/** Hands `text` to the web view as a CSV download named `name`, then releases the in-memory file. */
export function downloadTextFile(name: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), kReleaseDelayMs);
}
