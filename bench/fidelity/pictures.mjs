// Visual agreement of our drawing with the office suite's: every slide drawn by the slide view
// in headless Chromium and by the office suite (its PDF through pdftoppm) at 960 pixels wide,
// compared as downscaled greyscale pictures with the structural similarity (SSIM, 8 × 8
// windows). The worst slides are written side by side (ours left, office right) for a person.
import { execFileSync } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import react from "@vitejs/plugin-react";
import { createServer } from "vite";
import { messageTablesFromSources } from "../../ui/scripts/messageTablesFromSources.mjs";

const WIDTH = 960;

/** The test page that draws one slide of a deck with the slide view, served from the sources. */
async function startHarness() {
  const server = await createServer({
    root: new URL("../..", import.meta.url).pathname,
    configFile: false,
    cacheDir: "node_modules/.vite-fidelity",
    logLevel: "error",
    plugins: [react(), messageTablesFromSources()],
    define: { __PELORIN_API_BASE__: '""', __PELORIN_VERSION__: '"bench"' },
    server: { host: "127.0.0.1", port: 0, hmr: false },
    optimizeDeps: {
      noDiscovery: true,
      include: ["react", "react/jsx-dev-runtime", "react-dom/client", "fflate"],
    },
  });
  await server.listen();
  const { port } = server.httpServer.address();
  return {
    url: (deck, slide) =>
      `http://127.0.0.1:${port}/e2e/slides/harness.html?deck=${encodeURIComponent(deck)}&slide=${slide}`,
    close: () => server.close(),
  };
}

/** Renders the office pictures of one PDF page (1-based) once. */
function officePicture(pdf, page, out) {
  const file = `${out}-${page}.png`;
  if (!existsSync(file)) {
    execFileSync("pdftoppm", [
      "-png",
      "-f",
      String(page),
      "-l",
      String(page),
      "-scale-to-x",
      String(WIDTH),
      "-scale-to-y",
      "-1",
      "-singlefile",
      pdf,
      `${out}-${page}`,
    ]);
  }
  return file;
}

// Runs in the page: both pictures decoded by the browser, greyscale at 240 pixels wide.
async function similarity([ours, office]) {
  const load = (src) =>
    new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = src;
    });
  const [a, b] = await Promise.all([load(ours), load(office)]);
  const w = 240;
  const h = Math.round((w * a.height) / a.width);
  const grey = (img) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0, w, h);
    const d = g.getImageData(0, 0, w, h).data;
    const out = new Float64Array(w * h);
    for (let i = 0; i < out.length; i++)
      out[i] = 0.299 * d[i * 4] + 0.587 * d[i * 4 + 1] + 0.114 * d[i * 4 + 2];
    return out;
  };
  const x = grey(a);
  const y = grey(b);
  const [c1, c2] = [(0.01 * 255) ** 2, (0.03 * 255) ** 2];
  let sum = 0;
  let n = 0;
  for (let by = 0; by + 8 <= h; by += 4) {
    for (let bx = 0; bx + 8 <= w; bx += 4) {
      let mx = 0,
        my = 0;
      for (let j = 0; j < 8; j++)
        for (let i = 0; i < 8; i++) {
          mx += x[(by + j) * w + bx + i];
          my += y[(by + j) * w + bx + i];
        }
      mx /= 64;
      my /= 64;
      let vx = 0,
        vy = 0,
        cov = 0;
      for (let j = 0; j < 8; j++)
        for (let i = 0; i < 8; i++) {
          const dx = x[(by + j) * w + bx + i] - mx;
          const dy = y[(by + j) * w + bx + i] - my;
          vx += dx * dx;
          vy += dy * dy;
          cov += dx * dy;
        }
      vx /= 63;
      vy /= 63;
      cov /= 63;
      sum +=
        ((2 * mx * my + c1) * (2 * cov + c2)) /
        ((mx * mx + my * my + c1) * (vx + vy + c2));
      n++;
    }
  }
  return n ? sum / n : 1;
}

/** SSIM per slide of the given decks; the worst `keep` written side by side into `sideBySide`. */
export async function comparePictures({
  decks,
  decksDir,
  pdfOf,
  out,
  keep = 15,
}) {
  const work = join(out, "pictures");
  const served = join(out, "decks");
  const sideBySide = join(out, "worst");
  mkdirSync(work, { recursive: true });
  mkdirSync(served, { recursive: true });
  rmSync(sideBySide, { recursive: true, force: true });
  mkdirSync(sideBySide, { recursive: true });
  const harness = await startHarness();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--disable-gpu", "--no-sandbox"],
  });
  const results = [];
  try {
    const page = await browser.newPage({
      viewport: { width: WIDTH + 40, height: 900 },
    });
    for (const deck of decks) {
      const pdf = pdfOf(deck);
      if (!existsSync(pdf)) continue;
      copyFileSync(join(decksDir, deck), join(served, deck));
      const pages = Number(
        /Pages:\s+(\d+)/.exec(
          execFileSync("pdfinfo", [pdf], { encoding: "utf8" }),
        )?.[1] ?? 0,
      );
      for (let slide = 1; slide <= pages; slide++) {
        const base = join(work, deck.replace(/\.pptx$/, ""));
        const office = officePicture(pdf, slide, base);
        const ours = `${base}-${slide}-ours.png`;
        try {
          await page.goto(
            harness.url(
              `/build/fidelity/decks/${encodeURIComponent(deck)}`,
              slide,
            ),
          );
          await page
            .locator('body[data-ready="true"]')
            .waitFor({ timeout: 20_000 });
          const frame = page.locator(".slide-frame");
          await frame.evaluate((el, w) => (el.style.width = `${w}px`), WIDTH);
          await frame.screenshot({ path: ours });
        } catch (error) {
          console.log(
            `  ${deck} slide ${slide}: not drawn (${String(error).split("\n")[0]})`,
          );
          continue;
        }
        const toData = (file) =>
          `data:image/png;base64,${readFileSync(file).toString("base64")}`;
        const ssim = await page.evaluate(similarity, [
          toData(ours),
          toData(office),
        ]);
        results.push({ deck, slide, ssim, ours, office });
      }
    }
  } finally {
    await browser.close();
    await harness.close();
  }
  results.sort((a, b) => a.ssim - b.ssim);
  results.slice(0, keep).forEach((r, i) => {
    const name = `${String(i + 1).padStart(2, "0")}-${r.deck.replace(/\.pptx$/, "")}-slide${r.slide}.png`;
    execFileSync("convert", [
      r.ours,
      r.office,
      "-resize",
      `${WIDTH}x`,
      "-bordercolor",
      "#888",
      "-border",
      "2",
      "+append",
      join(sideBySide, name),
    ]);
  });
  return { results, sideBySide };
}
