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

// Keys whose text is a product name, a code sample or a trading term kept in English.
const SAME_IN_BOTH = [
  'app.title',
  'app.subtitle',
  'dashboard.winRate',
  'dashboard.equityCurve',
  'review.winRate',
  'trades.pnl',
  'analytics.rrPlanned',
  'import.csvTemplate',
  'import.progressCount',
  'settings.plan',
  'wizard.marketType.spot',
  'wizard.marketType.futures',
  'wizard.fields.plannedSl',
  'wizard.fields.plannedTp',
  'serviceErrors.onLeg',
];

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
});
