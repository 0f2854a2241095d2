// Prints figures only; it asserts no time.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from '@playwright/test';

const dist = 'ui/dist';
const RUNS = 5;

function initialAssets() {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const refs = (pattern) => [...html.matchAll(pattern)].map((m) => m[1]);
  const js = [
    ...refs(/<script[^>]+type="module"[^>]+src="([^"]+)"/g),
    ...refs(/<link[^>]+rel="modulepreload"[^>]+href="([^"]+)"/g),
  ];
  const css = refs(/<link[^>]+rel="stylesheet"[^>]+href="([^"]+)"/g);
  return { js, css, html };
}

function sizeOf(paths) {
  let bytes = 0;
  let gzip = 0;
  for (const path of paths) {
    const content = readFileSync(join(dist, path));
    bytes += content.length;
    gzip += gzipSync(content, { level: 9 }).length;
  }
  return { bytes, gzip };
}

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

async function waitFor(url) {
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no answer from ${url}`);
}

// The interface as a browser gets it: from the real service when it is built, else from a
// plain static server of ui/dist.
async function serveInterface() {
  const port = await freePort();
  const server = process.env.PELORIN_SERVER ?? 'build/bin/pelorin-server';
  const real = existsSync(server);
  const data = mkdtempSync(join(tmpdir(), 'pelorin-bench-'));
  const child = real
    ? spawn(server, ['serve', '--listen', `127.0.0.1:${port}`, '--data', data, '--ui', dist], { stdio: 'ignore' })
    : spawn(process.execPath, ['e2e/support/static-server.mjs', dist, `127.0.0.1:${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(real ? `${base}/v1/health` : base);
  return {
    base,
    real,
    stop: () => {
      child.kill();
      rmSync(data, { recursive: true, force: true });
    },
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const { js, css, html } = initialAssets();
const jsSize = sizeOf(js);
const cssSize = sizeOf(css);
console.log(
  `initial JavaScript: ${jsSize.bytes} bytes (${kb(jsSize.bytes)}), gzip ${jsSize.gzip} bytes (${kb(jsSize.gzip)}) in ${js.length} file(s)`,
);
console.log(
  `initial CSS:        ${cssSize.bytes} bytes (${kb(cssSize.bytes)}), gzip ${cssSize.gzip} bytes (${kb(cssSize.gzip)}) in ${css.length} file(s)`,
);
console.log(`entry page:         ${Buffer.byteLength(html)} bytes`);

const service = await serveInterface();
const browser = await chromium.launch({
  executablePath: process.env.PELORIN_CHROMIUM ?? '/usr/bin/chromium',
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-dev-shm-usage',
  ],
});
try {
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 800 },
    });
    const page = await context.newPage();
    await page.goto(`${service.base}/`);
    const mark = await page.waitForFunction(
      () => performance.getEntriesByName('pelorin:first-screen')[0]?.startTime,
      undefined,
      { timeout: 30_000 },
    );
    times.push(await mark.jsonValue());
    await context.close();
  }
  const shown = times.map((t) => t.toFixed(0)).join(', ');
  console.log(
    `first screen after navigation (${service.real ? 'service' : 'static server'}, signed out): median ${median(times).toFixed(0)} ms of ${RUNS} [${shown}]`,
  );
} finally {
  await browser.close();
  service.stop();
}
