// Runs the workload in Node and in headless Chromium. Vite transforms the TypeScript sources on
// the fly (no build output): Node loads them through the dev server, the page imports them from it.
import { createServer } from 'vite';
import { chromium } from 'playwright-core';

const root = new URL('../..', import.meta.url).pathname;
const server = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
  optimizeDeps: { noDiscovery: true, include: [] },
});
await server.listen();

function report(where, f) {
  const ratio = f.editMs / f.floorMs;
  console.log(
    `${where}: deck ${(f.deckBytes / 1048576).toFixed(1)} MiB, 40 slides; ` +
      `open+list+10 duplicates+5 deletes+reorder+write ${f.editMs.toFixed(1)} ms (median of 5); ` +
      `fflate unzip+zip stored floor ${f.floorMs.toFixed(1)} ms; ratio ${ratio.toFixed(2)} ` +
      `(fastest runs: ${f.editMinMs.toFixed(1)} ms vs ${f.floorMinMs.toFixed(1)} ms)`,
  );
}

// Other work on a shared machine inflates every figure alike; the ratio is the steadier number.
console.log(`load average ${(await import('node:os')).loadavg()[0].toFixed(1)}`);
try {
  const workload = await server.ssrLoadModule('/bench/presentation/workload.ts');
  report('node', workload.measure());

  const address = server.httpServer.address();
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium' });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${address.port}/bench/presentation/page.html`);
    const figures = await page.evaluate(async () => {
      const module = await import('/bench/presentation/workload.ts');
      return module.measure();
    });
    report('chromium', figures);
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}
