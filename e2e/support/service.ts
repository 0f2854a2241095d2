// Starts what a test talks to: the real service (serving the built interface too) on a free
// loopback port with a fresh data folder (or, with PELORIN_E2E_STATIC=1, a static server of the
// built interface). Every instance is stopped and its folder removed when the test ends.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const repoRoot = resolve(import.meta.dirname, '../..');
const serverBinary = process.env.PELORIN_SERVER ?? join(repoRoot, 'build/bin/pelorin-server');
const uiDist = join(repoRoot, 'ui/dist');

export interface Service {
  /** Address of the interface and of the API (the service serves both). */
  readonly baseURL: string;
  /** The service's data folder; `mailDir` is where sent mail lands as .eml files. */
  readonly dataDir: string;
  readonly mailDir: string;
  /** False while only the static interface is served. */
  readonly real: boolean;
  stop(): Promise<void>;
  /** Stops the process abruptly (SIGKILL) and starts it again on the same port and data. */
  restart(): Promise<void>;
}

export interface ServiceOptions {
  /** Extra arguments for `pelorin-server serve`, e.g. ['--access-token-ttl', '5'], or a function
   * of the service's own address for arguments that name it. */
  args?: string[] | ((baseURL: string) => string[]);
}

export async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => done(port));
    });
  });
}

async function waitFor(url: string, child: ChildProcess, log: () => string): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`service exited with ${child.exitCode}:\n${log()}`);
    try {
      const res = await fetch(url);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`service did not answer ${url} within 20 s:\n${log()}`);
}

export async function startService(options: ServiceOptions = {}): Promise<Service> {
  const port = await freePort();
  const dataDir = mkdtempSync(join(tmpdir(), 'pelorin-e2e-'));
  const mailDir = join(dataDir, 'mail');
  const baseURL = `http://127.0.0.1:${port}`;
  const real = existsSync(serverBinary);
  // Without the service most scenarios could only skip, and a run of skips reads like a pass:
  // the static interface alone is served only when asked for.
  if (!real && process.env.PELORIN_E2E_STATIC !== '1')
    throw new Error(`the service is not built (${serverBinary}): run make build, or set PELORIN_E2E_STATIC=1 for the static interface alone`);
  let output = '';
  let child: ChildProcess;
  const extra = typeof options.args === 'function' ? options.args(baseURL) : (options.args ?? []);

  const launch = async () => {
    child = real
      ? spawn(
          serverBinary,
          ['serve', '--listen', `127.0.0.1:${port}`, '--data', dataDir, '--ui', uiDist, '--mail-dir', mailDir, ...extra],
          { stdio: ['ignore', 'pipe', 'pipe'] },
        )
      : spawn(process.execPath, [join(import.meta.dirname, 'static-server.mjs'), uiDist, `127.0.0.1:${port}`], {
          stdio: ['ignore', 'pipe', 'pipe'],
        });
    const keep = (chunk: Buffer) => {
      output = (output + chunk.toString()).slice(-20_000);
    };
    child.stdout?.on('data', keep);
    child.stderr?.on('data', keep);
    await waitFor(real ? `${baseURL}/v1/health` : baseURL, child, () => output);
  };
  const kill = (signal: NodeJS.Signals) =>
    new Promise<void>((done) => {
      if (child.exitCode !== null || child.signalCode !== null) return done();
      child.once('exit', () => done());
      child.kill(signal);
    });

  await launch();
  return {
    baseURL,
    dataDir,
    mailDir,
    real,
    async stop() {
      await kill('SIGTERM');
      rmSync(dataDir, { recursive: true, force: true });
    },
    async restart() {
      await kill('SIGKILL');
      await launch();
    },
  };
}
