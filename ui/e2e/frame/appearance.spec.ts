import { expect, test } from '../support/fixtures';

// Screenshots of both appearances go with the results, for a look at what was built.
for (const scheme of ['light', 'dark'] as const) {
  test.describe(`${scheme} appearance`, () => {
    test.use({ colorScheme: scheme });

    test('the sign-in screen uses the scheme tokens and shows keyboard focus', async ({ page }, testInfo) => {
      await page.goto('/login');
      const email = page.getByLabel('Email');
      await expect(email).toBeFocused();
      const colours = await page.evaluate(() => {
        const body = getComputedStyle(document.body);
        const heading = getComputedStyle(document.querySelector('h1') as HTMLElement);
        return [body.backgroundColor, heading.color];
      });
      expect(colours).toEqual(
        scheme === 'light'
          ? ['rgb(255, 255, 255)', 'rgb(55, 53, 47)']
          : ['rgb(25, 25, 25)', 'rgba(255, 255, 255, 0.9)'],
      );
      const accent = scheme === 'light' ? 'rgb(31, 111, 197)' : 'rgb(90, 163, 209)';
      await expect(email).toHaveCSS('border-color', accent);
      await page.screenshot({ path: testInfo.outputPath(`login-${scheme}.png`) });

      // Keyboard focus on a button draws the accent outline.
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      const focused = page.getByRole('button', { name: 'Sign In' });
      await expect(focused).toBeFocused();
      await expect(focused).toHaveCSS('outline-style', 'solid');
      await expect(focused).toHaveCSS('outline-color', accent);
    });

    test('the frame and the offline banner read well', async ({ signedInPage: page, service }, testInfo) => {
      await page.clock.install();
      await page.reload();
      await expect(page.getByRole('button', { name: 'Sign out' })).toBeVisible();
      await page.screenshot({ path: testInfo.outputPath(`frame-${scheme}.png`) });
      await service.stop();
      await page.clock.fastForward(30_000);
      await expect(page.getByRole('alert')).toBeVisible();
      await page.screenshot({ path: testInfo.outputPath(`offline-${scheme}.png`) });
      // Offline, the first-run card's buttons both look as unpressable as they are.
      for (const name of ['Log first trade', 'Load demo trade']) {
        const button = page.getByRole('main').getByRole('button', { name }).first();
        await expect(button).toBeDisabled();
        await expect(button).toHaveCSS('opacity', '0.5');
        await expect(button).toHaveCSS('cursor', 'not-allowed');
      }
      const sidebar = page.locator('aside');
      await expect(sidebar).toHaveCSS('width', '240px');
    });
  });
}
