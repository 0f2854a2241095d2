// Runs the workload in Node and in headless Chromium. Vite transforms the TypeScript sources on
// the fly (no build output): Node loads them through the dev server, the page imports them from
// it. The church's decks come from their generator, run once into a temporary folder.
import { readFileSync } from "node:fs";
import { createServer } from "vite";
import { chromium } from "playwright-core";

const root = new URL("../..", import.meta.url).pathname;
const server = await createServer({
  root,
  configFile: false,
  logLevel: "error",
  server: { host: "127.0.0.1", port: 0, strictPort: false, hmr: false },
  optimizeDeps: { noDiscovery: true, include: [] },
});
await server.listen();

function report(where, f) {
  console.log(
    `${where}: rich sample preview deck (${(f.deckBytes / 1048576).toFixed(2)} MiB from a ` +
      `${(f.templateBytes / 1048576).toFixed(2)} MiB template) ${f.composeMs.toFixed(1)} ms (median of 10); ` +
      `template unzip+zip stored floor ${f.floorMs.toFixed(1)} ms; ratio ${(f.composeMs / f.floorMs).toFixed(1)} ` +
      `(fastest runs: ${f.composeMinMs.toFixed(1)} ms vs ${f.floorMinMs.toFixed(1)} ms)`,
  );
}

console.log(
  `load average ${(await import("node:os")).loadavg()[0].toFixed(1)}`,
);
try {
  const church = await server.ssrLoadModule(
    "/ui/presentation/testing/churchTemplate.ts",
  );
  const folder = church.churchDecksFolder();
  const read = (path) => new Uint8Array(readFileSync(path));
  const decks = {
    template: read(`${folder}/template.pptx`),
    birthday: read(`${folder}/birthday/12.pptx`),
    christmas: read(`${folder}/themes/christmas.pptx`),
    message: read(`${root}ui/presentation/fixtures/pptxgenjs.pptx`),
  };
  const workload = await server.ssrLoadModule("/bench/composition/workload.ts");
  report("node", await workload.measure(decks));

  const address = server.httpServer.address();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  });
  try {
    const page = await browser.newPage();
    await page.goto(
      `http://127.0.0.1:${address.port}/bench/composition/page.html`,
    );
    const encoded = Object.fromEntries(
      Object.entries(decks).map(([k, v]) => [
        k,
        Buffer.from(v).toString("base64"),
      ]),
    );
    const figures = await page.evaluate(async (base64) => {
      const decode = (text) =>
        Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const input = Object.fromEntries(
        Object.entries(base64).map(([k, v]) => [k, decode(v)]),
      );
      const module = await import("/bench/composition/workload.ts");
      return module.measure(input);
    }, encoded);
    report("chromium", figures);
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}
