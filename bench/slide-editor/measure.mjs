// Serves the slide editor workload with Vite straight from the sources and runs it in headless Chromium.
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
    await page.goto(`http://127.0.0.1:${port}/bench/slide-editor/page.html`);
    await page.waitForFunction(() => window.benchReady === true, null, { timeout: 120_000 });
    const f = await page.evaluate(() => window.runBench());
    console.log(`chromium: ${f.slides}-slide package, ${(f.deckBytes / 1024).toFixed(0)} KiB, ${f.runs} runs`);
    console.log(`  open the editor until the canvas shows slide 1: median ${fmt(f.open.median)}, p95 ${fmt(f.open.p95)}`);
    console.log(`  save after 20 edits (build the package, read it back): median ${fmt(f.save.median)}, p95 ${fmt(f.save.p95)}`);
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}
