/** Joins the given class lists, skipping absent and empty ones. */
export function classNames(...lists: (string | false | null | undefined)[]): string {
  return lists.filter(Boolean).join(' ');
}
