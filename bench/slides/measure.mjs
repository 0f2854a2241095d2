// Serves the workload page with Vite straight from the sources and runs it in headless Chromium.
import { createServer } from 'vite';
import react from '@vitejs/plugin-react';
import { messageTablesFromSources } from '../../ui/scripts/messageTablesFromSources.mjs';
import { chromium } from 'playwright-core';

const root = new URL('../..', import.meta.url).pathname;
const server = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  plugins: [react(), messageTablesFromSources()],
  define: { __PELORIN_API_BASE__: '""', __PELORIN_VERSION__: '"bench"' },
  server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
  optimizeDeps: { noDiscovery: true, include: ['react', 'react/jsx-dev-runtime', 'react-dom/client', 'fflate'] },
});
await server.listen();

const fmt = (ms) => `${ms.toFixed(1)} ms`;
console.log(`load average ${(await import('node:os')).loadavg()[0].toFixed(1)}`);
try {
  const { port } = server.httpServer.address();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--disable-gpu', '--no-sandbox'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1320, height: 800 } });
    page.on('pageerror', (e) => console.log('page error:', e.message));
    await page.goto(`http://127.0.0.1:${port}/bench/slides/page.html`);
    await page.waitForFunction(() => window.benchReady === true, null, { timeout: 120_000 });
    const f = await page.evaluate(() => window.runBench());
    console.log(
      `chromium: deck ${(f.deckBytes / 1048576).toFixed(1)} MiB, ${f.slides} slides (text, picture ${f.picture}, footer bar)`,
    );
    console.log(
      `  model read + first paint, per slide: median ${fmt(f.firstPaint.median)}, p95 ${fmt(f.firstPaint.p95)} ` +
        `(model read alone: median ${fmt(f.read.median)})`,
    );
    console.log(
      `  stepping with the next 3 slides preloaded, key press to painted frame: median ${fmt(f.step.median)}, ` +
        `p95 ${fmt(f.step.p95)}, max ${fmt(f.step.max)}; spinners after the first slide: ${f.spinners}`,
    );
    console.log(
      `  stepping without preloading (package open): median ${fmt(f.cold.median)}, p95 ${fmt(f.cold.p95)}; ` +
        `spinners: ${f.coldSpinners}`,
    );
    console.log(
      `  floor, the same key press changing one line of text: median ${fmt(f.floor.median)}, p95 ${fmt(f.floor.p95)}`,
    );
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}
