// Serves the workload page with Vite straight from the sources and runs it in headless Chromium;
// the church's decks come from their generator, run once into a temporary folder.
import { readFileSync } from "node:fs";
import { createServer } from "vite";
import react from "@vitejs/plugin-react";
import { messageTablesFromSources } from "../../ui/scripts/messageTablesFromSources.mjs";
import { chromium } from "playwright-core";

const RUNS = 9;
const root = new URL("../..", import.meta.url).pathname;
const server = await createServer({
  root,
  configFile: false,
  logLevel: "error",
  plugins: [react(), messageTablesFromSources()],
  define: { __PELORIN_API_BASE__: '""', __PELORIN_VERSION__: '"bench"' },
  server: { host: "127.0.0.1", port: 0, strictPort: false, hmr: false },
  optimizeDeps: {
    noDiscovery: true,
    include: ["react", "react/jsx-dev-runtime", "react-dom/client", "fflate"],
  },
});
await server.listen();

const sorted = (values) => [...values].sort((a, b) => a - b);
const fmt = (ms) => `${ms.toFixed(0)} ms`;
console.log(
  `load average ${(await import("node:os")).loadavg()[0].toFixed(1)}`,
);
try {
  const church = await server.ssrLoadModule(
    "/ui/presentation/testing/churchTemplate.ts",
  );
  const folder = church.churchDecksFolder();
  const read = (path) => [...readFileSync(path)];
  const decks = {
    template: read(`${folder}/template.pptx`),
    birthday: read(`${folder}/birthday/12.pptx`),
    christmas: read(`${folder}/themes/christmas.pptx`),
    message: read(`${root}ui/presentation/fixtures/pptxgenjs.pptx`),
  };
  const { port } = server.httpServer.address();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--disable-gpu", "--no-sandbox"],
  });
  try {
    const page = await browser.newPage({
      viewport: { width: 1320, height: 800 },
    });
    page.on("pageerror", (e) => console.log("page error:", e.message));
    await page.goto(`http://127.0.0.1:${port}/bench/preview/page.html`);
    await page.waitForFunction(
      () => typeof window.runBench === "function",
      null,
      { timeout: 120_000 },
    );
    const f = await page.evaluate(
      ([d, runs]) => window.runBench(d, runs),
      [decks, RUNS],
    );
    const edits = sorted(f.edits);
    console.log(
      `chromium: rich sample bulletin, offering slide; first preview ${fmt(f.first)}; ` +
        `offering amount edit to repainted preview slide: median ${fmt(edits[Math.floor(edits.length / 2)])}, ` +
        `min ${fmt(edits[0])}, max ${fmt(edits[edits.length - 1])} (${RUNS} edits; the 1800 ms save delay comes on top ` +
        `only for other windows, the preview rebuilds from the record in memory)`,
    );
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
}
