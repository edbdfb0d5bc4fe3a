import { describe, expect, it } from 'vitest';
import { en } from './en';
import type { Language } from './language';
import { createI18n } from './setup';
import { tr } from './tr';

describe('t', () => {
  it.each<[Language, string, Record<string, unknown>, string]>([
    ['en', 'wizard.step', { current: 2, total: 3 }, 'Step 2 of 3'],
    ['tr', 'wizard.step', { current: 2, total: 3 }, 'Adım 2 / 3'],
    ['tr', 'dashboard.monthGoalProgress', { percent: 40 }, "Hedefin %40'i tamamlandı"],
    ['en', 'calendar.dayTooltip', { count: 3, pnl: '+$12.50' }, '3 trades · +$12.50'],
    ['tr', 'wizard.attachments.count', { count: 2, max: 5 }, '2/5 bağlantı'],
    // No plural forms: one trade still reads with the plural noun.
    ['en', 'review.closedCount', { count: 1 }, '1 closed trades'],
    ['en', 'import.imported', { count: 0 }, 'Imported 0 trades'],
    // Numbers go in as they come, without grouping or a local decimal mark.
    ['tr', 'import.exported', { count: 1234.5 }, '1234.5 işlem dışa aktarıldı'],
    // Values are text, never markup, and are not escaped.
    ['en', 'trades.closeTitle', { symbol: '<b>BTC/USDT</b>' }, 'Close <b>BTC/USDT</b>'],
    ['en', 'journal.filteredByDate', { date: 'Tom & Jerry "1"' }, 'Trades on Tom & Jerry "1"'],
    // A value that looks like a marker or a nested lookup stays as typed.
    ['en', 'calendar.openDay', { date: '{{count}}' }, 'Open {{count}}'],
    ['tr', 'trades.closeTitle', { symbol: '$t(nav.trades)' }, '$t(nav.trades) kapat'],
  ])('fills %s %s from %j', (language, key, values, expected) => {
    expect(createI18n(language).t(key, values)).toBe(expected);
  });

  it.each<[Language, string, string, string]>([
    ['en', 'trades.status.liquidated', 'liquidated', 'liquidated'],
    ['tr', 'trades.status.liquidated', 'liquidated', 'liquidated'],
    ['tr', 'wizard.errors.not_a_code', 'not_a_code', 'not_a_code'],
    ['en', 'trades.status.open:late', 'open:late', 'open:late'],
    ['tr', 'trades.status.open', 'open', tr.trades.status.open],
    ['en', 'wizard.errors.leg_price', 'leg_price', en.wizard.errors.leg_price],
  ])('in %s looks up %s with the default %s', (language, key, fallback, expected) => {
    expect(createI18n(language).t(key, fallback)).toBe(expected);
  });

  it('gives the key itself when neither dictionary nor caller has a text', () => {
    expect(createI18n('tr').t('trades.status.unheard')).toBe('trades.status.unheard');
  });

  it('falls back to the English text when the current language lacks a key', () => {
    const i18n = createI18n('tr');
    i18n.addResource('en', 'translation', 'extra.englishOnly', 'Only in English');
    expect(i18n.t('extra.englishOnly', 'default')).toBe('Only in English');
  });

  it('answers in the new language after a switch', async () => {
    const i18n = createI18n('en');
    expect(i18n.t('connection.restored')).toBe(en.connection.restored);
    await i18n.changeLanguage('tr');
    expect(i18n.t('connection.restored')).toBe(tr.connection.restored);
    await i18n.changeLanguage('en');
    expect(i18n.t('connection.restored')).toBe(en.connection.restored);
  });
});
