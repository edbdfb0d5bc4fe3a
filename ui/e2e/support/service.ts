import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { E2E_UI_ORIGIN } from './ports';

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const serverBinary = process.env.KELDRAN_SERVER_BIN ?? resolve(uiRoot, '..', 'build', 'bin', 'keldran-server');

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => (typeof address === 'object' && address ? done(address.port) : fail(new Error('no port'))));
    });
  });
}

async function waitForHealth(url: string, child: ChildProcess, log: string): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) break;
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((wait) => setTimeout(wait, 100));
  }
  throw new Error(`keldran-server did not come up at ${url}:\n${readFileSync(log, 'utf8')}`);
}

/** A real keldran-server on a free loopback port with a SQLite file of its own. */
export class JournalService {
  readonly folder = mkdtempSync(join(tmpdir(), 'keldran-e2e-service-'));
  readonly databasePath = join(this.folder, 'journal.db');
  private readonly logPath = join(this.folder, 'server.log');
  private child: ChildProcess | undefined;

  private constructor(
    readonly port: number,
    readonly extraArgs: readonly string[],
  ) {}

  /** The API root the interface talks to. */
  get apiBaseUrl(): string {
    return `http://127.0.0.1:${this.port}/api/v1`;
  }

  get running(): boolean {
    return this.child !== undefined;
  }

  static async create(extraArgs: readonly string[] = []): Promise<JournalService> {
    const service = new JournalService(await freePort(), extraArgs);
    await service.start();
    return service;
  }

  async start(): Promise<void> {
    if (this.child) return;
    const log = openSync(this.logPath, 'a');
    this.child = spawn(
      serverBinary,
      [
        '--listen',
        `127.0.0.1:${this.port}`,
        '--database',
        `sqlite:${this.databasePath}`,
        '--reset-delivery',
        'direct',
        '--allow-origin',
        E2E_UI_ORIGIN,
        '--threads',
        '2',
        ...this.extraArgs,
      ],
      { stdio: ['ignore', log, log] },
    );
    await waitForHealth(`${this.apiBaseUrl}/health`, this.child, this.logPath);
  }

  /** Stops the service the way an operator does (SIGTERM) and waits for it to end. */
  async stop(): Promise<void> {
    const child = this.child;
    if (!child) return;
    this.child = undefined;
    if (child.exitCode !== null) return;
    await new Promise<void>((done) => {
      child.once('exit', () => done());
      child.kill('SIGTERM');
    });
  }

  async dispose(): Promise<void> {
    await this.stop();
    rmSync(this.folder, { recursive: true, force: true });
  }
}
