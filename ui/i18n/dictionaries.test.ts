import { describe, expect, it } from 'vitest';
import documentedKeys from './documentedKeys.json';
import { en } from './en';
import { tr } from './tr';

interface Tree {
  [key: string]: string | Tree;
}

function leaves(tree: Tree, prefix = ''): Map<string, string> {
  const found = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix + key;
    if (typeof value === 'string') found.set(path, value);
    else for (const [leafPath, text] of leaves(value, `${path}.`)) found.set(leafPath, text);
  }
  return found;
}

const MARKER = /\{\{([^{}]*)\}\}/g;

function placeholders(text: string): string[] {
  return [...text.matchAll(MARKER)].map((match) => match[1] ?? '').sort();
}

const english = leaves(en);
const turkish = leaves(tr);

// Keys whose text is a product name, a code sample or a word that reads the same in both.
const SAME_IN_BOTH = [
  'app.title',
  'analytics.rrPlanned',
  'import.csvTemplate',
  'import.progressCount',
  'settings.plan',
  'wizard.marketType.spot',
  'serviceErrors.onLeg',
];

// English words a Turkish trader would not use in a Turkish sentence (they say işlem, bacak,
// değerlendirme, K/Z, sermaye eğrisi, bağlantı, fonlama), whatever the case or suffix.
const ENGLISH_IN_TURKISH = /\b(trade|leg|review|reflection|win rate|equity|p&l|link|funding|futures|mail)/i;
// Texts that quote the desktop menu, which is in English, or the CSV columns.
const QUOTES_ENGLISH = ['settings.updateDownloadHint', 'settings.updateDesktopMenuHint', 'import.csvTemplate'];

const PLACEHOLDER_NAMES = [
  'count',
  'date',
  'percent',
  'pnl',
  'symbol',
  'version',
  'current',
  'total',
  'max',
  'row',
  'message',
  'format',
  'new',
  'duplicates',
  'created',
  'continued',
  'reason',
  'fills',
  'trades',
  'value',
  'by',
  'seconds',
  'minutes',
  'hours',
  'days',
  'leg',
  'field',
];

describe('dictionaries', () => {
  it('hold exactly the same keys in English and Turkish', () => {
    expect([...turkish.keys()].sort()).toEqual([...english.keys()].sort());
  });

  it('hold every key that the screens are documented to use, and no other', () => {
    expect([...english.keys()].sort()).toEqual([...documentedKeys].sort());
  });

  it.each([
    ['en', english],
    ['tr', turkish],
  ])('have no blank text in %s', (_language, texts) => {
    const blank = [...texts].filter(([, text]) => text.trim() === '').map(([key]) => key);
    expect(blank).toEqual([]);
  });

  it('use the same placeholders in both languages', () => {
    const mismatched = [...english]
      .filter(([key, text]) => placeholders(text).join() !== placeholders(turkish.get(key) ?? '').join())
      .map(([key]) => key);
    expect(mismatched).toEqual([]);
  });

  it.each([
    ['en', english],
    ['tr', turkish],
  ])('write every %s placeholder as a known name in double braces', (_language, texts) => {
    const faulty = [...texts]
      .filter(([, text]) => {
        const names = placeholders(text);
        const rest = text.replace(MARKER, '');
        return names.some((name) => !PLACEHOLDER_NAMES.includes(name)) || rest.includes('{') || rest.includes('}');
      })
      .map(([key]) => key);
    expect(faulty).toEqual([]);
  });

  it('translate every text except the few that read the same in both languages', () => {
    const same = [...english].filter(([key, text]) => turkish.get(key) === text).map(([key]) => key);
    expect(same.sort()).toEqual([...SAME_IN_BOTH].sort());
  });

  it('keep to Turkish words in Turkish, with the trading terms traders here say in English', () => {
    const english = [...turkish]
      .filter(([key, text]) => !QUOTES_ENGLISH.includes(key) && ENGLISH_IN_TURKISH.test(text.replace(MARKER, '')))
      .map(([key, text]) => `${key}: ${text}`);
    expect(english).toEqual([]);
  });
});
