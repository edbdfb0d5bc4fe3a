import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test } from '../support/fixtures';

const SCREENS = ['/dashboard', '/journal', '/trades', '/analytics', '/review', '/import', '/trash', '/settings'];

/** The serious and critical findings of axe on the page as it stands, one line each. */
async function seriousFindings(page: Page): Promise<string[]> {
  const { violations } = await new AxeBuilder({ page }).analyze();
  return violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

for (const scheme of ['light', 'dark'] as const) {
  for (const language of ['en', 'tr'] as const) {
    test.describe(`${scheme}, ${language}`, () => {
      test.use({ colorScheme: scheme });

      test('every screen passes the automated accessibility check', async ({ signedInPage: page }) => {
        await page.getByRole('button', { name: 'Load demo trade' }).click();
        await expect(page.getByText('Demo trade added')).toBeVisible();
        await page.evaluate((chosen) => localStorage.setItem('keldran_language', chosen), language);
        const findings: string[] = [];
        for (const screen of SCREENS) {
          await page.goto(screen);
          await expect(page.locator('html')).toHaveAttribute('lang', language);
          await expect(page.getByRole('main').getByRole('heading', { level: 1 })).toBeVisible();
          await expect(page.getByRole('main').getByText(/^(Loading…|Yükleniyor…)$/)).toHaveCount(0);
          // The page's fade-in would lower every contrast measured during it.
          await page.waitForFunction(() =>
            document.getAnimations().every((animation) => animation.playState === 'finished'),
          );
          findings.push(...(await seriousFindings(page)).map((finding) => `${screen} ${finding}`));
        }
        expect(findings).toEqual([]);
      });
    });
  }

  test(`the sign-in screen passes the automated accessibility check (${scheme})`, async ({ page }) => {
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto('/login');
    await expect(page.getByLabel('Email')).toBeVisible();
    expect(await seriousFindings(page)).toEqual([]);
  });
}
