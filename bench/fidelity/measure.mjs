// Text coverage of the render model against the office suite's picture of the same slides. The
// office suite's PDFs are kept in build/fidelity/ and made again only when a deck changes.
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { basename, join } from "node:path";
import { createServer } from "vite";

const root = new URL("../..", import.meta.url).pathname;
const candidates = [
  process.env.DECKS,
  join(root, "../shared/decks/office"),
];
const decksDir = candidates.find((d) => d && existsSync(d));
if (!decksDir) {
  console.log("no decks to measure (set DECKS to a folder of .pptx files)");
  process.exit(0);
}
const out = join(root, "build/fidelity");
const pdfDir = join(out, "pdf");
mkdirSync(pdfDir, { recursive: true });

const decks = readdirSync(decksDir)
  .filter((f) => f.endsWith(".pptx"))
  .sort();
const pdfOf = (deck) => join(pdfDir, deck.replace(/\.pptx$/, ".pdf"));
// A deck the office suite cannot export is marked, so later runs do not try again.
const failedMark = (deck) => join(pdfDir, deck.replace(/\.pptx$/, ".failed"));
const stale = decks.filter((d) => {
  const pdf = existsSync(pdfOf(d)) ? pdfOf(d) : failedMark(d);
  return (
    !existsSync(pdf) ||
    statSync(pdf).mtimeMs < statSync(join(decksDir, d)).mtimeMs
  );
});
if (stale.length) {
  console.log(`office suite: converting ${stale.length} decks to PDF …`);
  execFileSync(
    "soffice",
    [
      `-env:UserInstallation=file://${join(out, "profile")}`,
      "--headless",
      "--convert-to",
      "pdf",
      "--outdir",
      pdfDir,
      ...stale.map((d) => join(decksDir, d)),
    ],
    { stdio: "ignore", timeout: 1_200_000 },
  );
  for (const d of stale)
    if (!existsSync(pdfOf(d))) writeFileSync(failedMark(d), "");
}

/** Page texts of a PDF as the office suite laid them out. */
function pdfPages(pdf) {
  const text = execFileSync("pdftotext", ["-enc", "UTF-8", pdf, "-"], {
    encoding: "utf8",
    maxBuffer: 64 << 20,
  });
  const pages = text.split("\f");
  if (pages.length && pages[pages.length - 1].trim() === "") pages.pop();
  return pages;
}

const chars = (s) => [...s.replace(/\s+/g, "").toLowerCase()];

/** Share of the reference's characters the model holds, counted as multisets. */
function coverage(reference, model) {
  const want = chars(reference);
  if (!want.length) return undefined;
  const have = new Map();
  for (const c of chars(model)) have.set(c, (have.get(c) ?? 0) + 1);
  let held = 0;
  for (const c of want) {
    const n = have.get(c) ?? 0;
    if (n > 0) {
      held++;
      have.set(c, n - 1);
    }
  }
  return { held, total: want.length };
}

const server = await createServer({
  root,
  configFile: false,
  logLevel: "error",
  server: {
    host: "127.0.0.1",
    port: 0,
    strictPort: false,
    hmr: false,
    middlewareMode: true,
  },
  optimizeDeps: { noDiscovery: true, include: [] },
});
const pct = (held, total) =>
  `${((held / Math.max(1, total)) * 100).toFixed(1)} %`;
try {
  const workload = await server.ssrLoadModule("/bench/fidelity/workload.ts");
  const slides = [];
  const times = [];
  let held = 0;
  let total = 0;
  console.log(`decks from ${decksDir}`);
  for (const deck of decks) {
    const pdf = pdfOf(deck);
    if (!existsSync(pdf)) {
      console.log(
        `  ${deck}: the office suite could not export it; not measured`,
      );
      continue;
    }
    const pages = pdfPages(pdf);
    const texts = workload.deckTexts(
      new Uint8Array(readFileSync(join(decksDir, deck))),
    );
    times.push(...texts.map((t) => t.ms));
    if (pages.length !== texts.length)
      console.log(
        `  ${deck}: ${pages.length} pages for ${texts.length} slides`,
      );
    let deckHeld = 0;
    let deckTotal = 0;
    texts.forEach((t, i) => {
      const c = coverage(pages[i] ?? "", t.text);
      if (!c) return;
      deckHeld += c.held;
      deckTotal += c.total;
      slides.push({ deck, slide: i + 1, path: t.slidePath, ...c });
    });
    held += deckHeld;
    total += deckTotal;
    if (deckTotal)
      console.log(
        `  ${pct(deckHeld, deckTotal).padStart(7)}  ${basename(deck)} (${texts.length} slides)`,
      );
  }
  const under = (limit) =>
    slides.filter((s) => s.held / s.total < limit).length;
  times.sort((a, b) => a - b);
  const at = (q) =>
    times[Math.min(times.length - 1, Math.floor(q * times.length))] ?? 0;
  console.log(
    `text coverage overall ${pct(held, total)} (${held} of ${total} characters) over ${slides.length} slides with text; ` +
      `${under(0.9)} slides under 90 %, ${under(0.95)} under 95 %`,
  );
  console.log(
    `model read per slide: median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms`,
  );
  console.log("worst slides:");
  for (const s of [...slides]
    .sort((a, b) => a.held / a.total - b.held / b.total)
    .slice(0, 15)) {
    console.log(
      `  ${pct(s.held, s.total).padStart(7)}  ${s.deck} slide ${s.slide} (${s.path})`,
    );
  }
} finally {
  await server.close();
}

// Pictures: every slide drawn by us and by the office suite, compared (PICTURES=0 leaves this out).
if (process.env.PICTURES !== "0") {
  const { comparePictures } = await import("./pictures.mjs");
  const { results, sideBySide } = await comparePictures({
    decks,
    decksDir,
    pdfOf,
    out,
  });
  const values = results.map((r) => r.ssim).sort((a, b) => a - b);
  const median = values[Math.floor(values.length / 2)] ?? 0;
  console.log(
    `visual agreement (SSIM, 240 px greyscale) over ${values.length} slides: median ${median.toFixed(3)}, ` +
      `${values.filter((v) => v < 0.9).length} slides under 0.90`,
  );
  console.log(
    `worst slides side by side (ours left, office suite right) in ${sideBySide}:`,
  );
  for (const r of results.slice(0, 15))
    console.log(`  ${r.ssim.toFixed(3)}  ${r.deck} slide ${r.slide}`);
}
