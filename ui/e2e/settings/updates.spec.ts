import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { expect, test } from '../support/fixtures';
import type { JournalService } from '../support/service';

const repositoryRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const runningVersion = readFileSync(join(repositoryRoot, 'VERSION'), 'utf8').trim();
const [major = 0, minor = 0] = runningVersion.split('.').map(Number);
const newerVersion = `${major}.${minor + 1}.0`;

// The service serves this folder as its distribution host; each test publishes its release here.
const releases = mkdtempSync(join(tmpdir(), 'keldran-e2e-releases-'));
const archives = mkdtempSync(join(tmpdir(), 'keldran-e2e-archives-'));

test.use({ serviceArgs: ['--releases', releases] });

test.afterAll(() => {
  rmSync(releases, { recursive: true, force: true });
  rmSync(archives, { recursive: true, force: true });
});

function distributionUrl(service: JournalService): string {
  return `http://127.0.0.1:${service.port}`;
}

/** Publishes `version` the way a release is published, with a build for 64-bit Linux and Windows. */
function publish(service: JournalService, version: string, notes: string) {
  const linux = join(archives, `keldran-${version}-linux-amd64.tar.gz`);
  const windows = join(archives, `keldran-${version}-windows-amd64.zip`);
  writeFileSync(linux, `linux build ${version}`);
  writeFileSync(windows, `windows build ${version}`);
  execFileSync(
    'python3',
    [
      join(repositoryRoot, 'scripts', 'make-release-manifest.py'),
      '--releases',
      releases,
      '--version',
      version,
      '--base-url',
      distributionUrl(service),
      '--date',
      '2026-12-01',
      '--notes',
      notes,
      `linux-amd64=${linux}`,
      `windows-amd64=${windows}`,
    ],
    { stdio: 'ignore' },
  );
}

async function pointCardAtReleases(page: Page, service: JournalService) {
  await page.addInitScript(
    (manifestUrl) => {
      window.__KELDRAN_RUNTIME__ = { ...(window.__KELDRAN_RUNTIME__ as object), updateManifestUrl: manifestUrl };
    },
    `${distributionUrl(service)}/update/latest.json`,
  );
}

async function checkForUpdates(page: Page) {
  await page.goto('/settings');
  await expect(page.getByRole('heading', { level: 1, name: 'Settings' })).toBeVisible();
  await page.getByRole('button', { name: 'Check for updates' }).click();
}

test('a newer release is offered with the build of the running system', async ({
  signedInPage: page,
  service,
  request,
}) => {
  publish(service, newerVersion, 'Faster imports');
  await pointCardAtReleases(page, service);
  await checkForUpdates(page);

  await expect(page.getByText(`Update available: v${newerVersion}`)).toBeVisible();
  await expect(page.getByText('Released 2026-12-01')).toBeVisible();
  await expect(page.getByText('Faster imports')).toBeVisible();
  const link = page.getByRole('link', { name: 'Download update' });
  // Chromium here runs on 64-bit Linux, so the link follows that entry, not the Windows one.
  const expected = `${distributionUrl(service)}/download/keldran-${newerVersion}-linux-amd64.tar.gz`;
  await expect(link).toHaveAttribute('href', expected);
  await expect(link).toHaveAttribute('target', '_blank');
  const download = await request.get(expected);
  expect(download.status()).toBe(200);
  expect(await download.text()).toBe(`linux build ${newerVersion}`);
});

test('the running version is reported as the latest', async ({ signedInPage: page, service }) => {
  publish(service, `v${runningVersion}`, '');
  await pointCardAtReleases(page, service);
  await checkForUpdates(page);

  await expect(page.getByText(`You're on the latest version (v${runningVersion}).`)).toBeVisible();
  await expect(page.getByRole('link', { name: 'Download update' })).toHaveCount(0);
});

test('a missing manifest ends in the failure callout', async ({ signedInPage: page, service }) => {
  rmSync(join(releases, 'latest.json'), { force: true });
  await pointCardAtReleases(page, service);
  await checkForUpdates(page);

  await expect(page.getByRole('alert')).toHaveText('Could not check for updates. Check your connection.');
});
