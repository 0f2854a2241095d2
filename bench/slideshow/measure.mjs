// The slideshow against the real service with the church's template, in headless Chromium and
// in the desktop host on two monitors (Xorg's dummy driver, a window manager): from the click on
// "From the beginning" to the first slide painted in the projector (5 starts), from a key press
// in the projector to the next slide painted there, and to the workspace preview showing that
// slide (40 slides). Times come from agent.js in the pages. Prints figures, asserts nothing.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import {
  PASSWORD,
  adminWithBulletin,
  freshProfile,
  makeInterfaceDir,
  repoRoot,
  sleep,
  startHost,
  startReportServer,
  startService,
  startTwoMonitorDisplay,
} from "../../e2e/host/driver.mjs";
import { interfaceScript } from "../../e2e/host/interface.mjs";

const STARTS = 5;
const KEYS = 40;
// An operator does not press keys back to back; the neighbours are read in between.
const KEY_PAUSE_MS = 250;
const bin = process.env.PELORIN_BIN_DIR || join(repoRoot, "build/bin");
process.env.PELORIN_SERVER ||= join(bin, "pelorin-server");
const hostBinary = join(bin, "pelorin");
const uiDist = process.env.PELORIN_UI_DIST || join(repoRoot, "ui/dist");
const agent = readFileSync(new URL("./agent.js", import.meta.url), "utf8");

for (const needed of [
  hostBinary,
  process.env.PELORIN_SERVER,
  join(uiDist, "index.html"),
]) {
  if (!existsSync(needed)) {
    console.error(
      `bench/slideshow: ${needed} is missing; run make build first`,
    );
    process.exit(1);
  }
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p95 = (values) =>
  sorted(values)[
    Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)
  ];
const ms = (v) => `${Math.round(v)} ms`;

// When a slide reached the screen: the first frame showing it after the page changed, else (a
// window that draws no frames) the change itself.
function painted(records, change) {
  const frame = records.find(
    (r) => r.stage === "frame" && r.slide === change.slide && r.at >= change.at,
  );
  return frame
    ? { at: frame.at, frame: true }
    : { at: change.at, frame: false };
}

// The figures from the pages' records: each start is the click and the projector's records after
// it; each projector change with a key press is matched with the first preview change to that
// slide after the key.
function figures(starts, projector, preview) {
  const changes = (records) => records.filter((r) => r.stage === "dom");
  const startTimes = starts.map(({ clicked, records }) =>
    painted(records, changes(records)[0]),
  );
  const keyed = changes(projector).filter((r) => r.keyAt);
  const toSlide = keyed.map((r) => painted(projector, r));
  const toPreview = keyed.flatMap((r) => {
    const seen = changes(preview).find(
      (p) => p.slide === r.slide && p.at >= r.keyAt,
    );
    return seen ? [{ ...painted(preview, seen), keyAt: r.keyAt }] : [];
  });
  const how = (list) =>
    list.every((t) => t.frame)
      ? "painted"
      : "page changed; this window draws no frames";
  const spans = (list, from) => list.map((t, i) => t.at - from(i));
  const start = spans(startTimes, (i) => starts[i].clicked);
  const key = spans(toSlide, (i) => keyed[i].keyAt);
  const follow = spans(toPreview, (i) => toPreview[i].keyAt);
  return {
    start: `${ms(median(start))} median (${start.map(ms).join(", ")}; ${how(startTimes)})`,
    key: `median ${ms(median(key))}, p95 ${ms(p95(key))} over ${key.length} slides (${how(toSlide)})`,
    follow: `median ${ms(median(follow))}, p95 ${ms(p95(follow))} (${follow.length} of ${keyed.length} seen; ${how(toPreview)})`,
  };
}

function print(where, f) {
  console.log(
    `${where}: "From the beginning" click to the first slide painted in the projector: ${f.start}`,
  );
  console.log(`${where}: projector key to the next slide painted: ${f.key}`);
  console.log(
    `${where}: projector key to the workspace preview on that slide: ${f.follow}`,
  );
}

// The keys of one run: forward to the last slide, then back.
function keyPlan(total) {
  return Array.from({ length: KEYS }, (_, i) =>
    i < total - 1 ? "next" : "previous",
  );
}

async function inChromium() {
  const service = await startService({ ui: uiDist });
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--disable-gpu", "--no-sandbox"],
  });
  try {
    const { email } = await adminWithBulletin(service);
    const context = await browser.newContext({
      viewport: { width: 1400, height: 900 },
    });
    await context.addInitScript(
      `localStorage.setItem("locale", "en");\n${agent}`,
    );
    const page = await context.newPage();
    await page.goto(`${service.base}/#/login`);
    await page.getByLabel("Email", { exact: true }).fill(email);
    await page.getByLabel("Password", { exact: true }).fill(PASSWORD);
    await page
      .locator("form")
      .getByRole("button", { name: "Sign in", exact: true })
      .click();
    await page.waitForURL((url) => !url.hash.includes("/login"));
    await page.goto(`${service.base}/#/bulletin`);
    await page
      .locator(".deck-preview__slide .slide-frame[data-slide-path]")
      .waitFor({ timeout: 120000 });

    const log = (p) => p.evaluate(() => window.__benchLog);
    const starts = [];
    let projectorLog = [];
    for (let run = 0; run < STARTS; run++) {
      await page.getByRole("button", { name: "Present", exact: true }).click();
      const popup = page.waitForEvent("popup");
      await page.getByRole("menuitem", { name: "From the beginning" }).click();
      const projector = await popup;
      // Chromium runs the context's start scripts in a pop-up's first, blank document only.
      await projector.waitForURL(/slideshow\/projector/);
      await projector.evaluate(agent);
      await projector
        .waitForFunction(
          () => window.__benchLog.some((r) => r.kind === "projector"),
          null,
          { timeout: 180000 },
        )
        .catch(async (error) => {
          const seen = await projector.evaluate(() => ({
            log: window.__benchLog,
            stage:
              document
                .querySelector("[data-testid=projector-stage]")
                ?.outerHTML.slice(0, 300) ??
              document.body.innerHTML.slice(0, 300),
          }));
          throw new Error(`${error.message}\n${JSON.stringify(seen)}`);
        });
      const clicked = (await log(page))
        .filter((r) => r.kind === "present")
        .at(-1).at;
      await sleep(1000);
      starts.push({
        clicked,
        records: (await log(projector)).filter((r) => r.kind === "projector"),
      });
      // A browser asks for a gesture before full screen: a key on the gate gives it.
      const gate = projector.getByRole("button", {
        name: /Click for fullscreen projection/,
      });
      if (await gate.isVisible()) {
        await projector.keyboard.press("f");
        await gate.waitFor({ state: "hidden" });
      }
      if (run === STARTS - 1) {
        const total = Number(
          (await page.getByTestId("preview-counter").textContent()).split(
            "/",
          )[1],
        );
        for (const step of keyPlan(total)) {
          const before = (await log(projector)).length;
          await projector.keyboard.press(
            step === "next" ? "ArrowRight" : "ArrowLeft",
          );
          await projector.waitForFunction(
            (n) => window.__benchLog.length > n,
            before,
          );
          await sleep(KEY_PAUSE_MS);
        }
        await sleep(1000);
        projectorLog = await log(projector);
      }
      const closed = projector.waitForEvent("close");
      await projector.keyboard.press("Escape");
      await sleep(300);
      // The first Escape may only leave the browser's full screen.
      if (!projector.isClosed())
        await projector.keyboard.press("Escape").catch(() => undefined);
      await closed;
      await sleep(500);
    }
    const preview = (await log(page)).filter((r) => r.kind === "preview");
    print(
      "chromium",
      figures(
        starts,
        projectorLog.filter((r) => r.kind === "projector"),
        preview,
      ),
    );
  } finally {
    await browser.close();
    await service.stop();
  }
}

// The host: the interface signed in by its own steps, the show started on the test's word, keys
// pressed through the X server (xdotool) into the focused projector window.
async function inHost() {
  const display = await startTwoMonitorDisplay();
  const server = await startReportServer();
  const service = await startService();
  const profile = freshProfile();
  let ui;
  let host;
  const key = (name) =>
    execFileSync("xdotool", ["key", name], {
      env: { ...process.env, DISPLAY: display.display },
    });
  const records = (kind, from = 0) =>
    server.history
      .slice(from)
      .filter((r) => r.name === "bench" && r.data.kind === kind)
      .map((r) => r.data);
  const until = async (check, what, timeoutMs = 120000) => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = check();
      if (found) return found;
      const failed = server.history.find((r) => r.name === "failed");
      if (failed)
        throw new Error(`${failed.data.label}: ${failed.data.message}`);
      if (Date.now() > deadline)
        throw new Error(`no ${what} within ${timeoutMs} ms`);
      await sleep(50);
    }
  };
  try {
    const { email } = await adminWithBulletin(service);
    ui = makeInterfaceDir({
      apiBase: service.base,
      headScript: interfaceScript(
        { report: server.base, email, password: PASSWORD },
        {
          main: async (p) => {
            await p.signIn();
            const total = document
              .querySelector("[data-testid=preview-counter]")
              .textContent.split("/")[1];
            await p.report("ready", Number(total));
            for (let run = 0; ; run++) {
              await p.command(`present-${run}`);
              p.button("Present").click();
              const menu = await p.until(
                () => document.querySelector(".slideshow-launcher__menu"),
                "the menu",
              );
              (
                await p.until(
                  () => p.button("From the beginning", menu),
                  "the menu item",
                )
              ).click();
            }
          },
        },
        `window.__BENCH_REPORT__ = ${JSON.stringify(server.base)};\n${agent}`,
      ),
    });
    // The virtual X server has no graphics card: the web view draws in software, as the e2e
    // tests do (its GL compositor there is emulated on the processor and much slower).
    host = startHost({
      display: display.display,
      profile,
      contentDir: ui,
      binary: hostBinary,
      env: { WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
    });
    const total = await until(
      () => server.history.find((r) => r.name === "ready")?.data,
      "signed-in workspace",
      180000,
    );

    const starts = [];
    let keyed = [];
    for (let run = 0; run < STARTS; run++) {
      const from = server.history.length;
      server.setCommand(`present-${run}`);
      const [clicked] = await until(
        () => records("present", from).length && records("present", from),
        "Present click",
      );
      await until(() => records("projector", from).length, "first slide");
      await sleep(1000);
      starts.push({ clicked: clicked.at, records: records("projector", from) });
      if (run === STARTS - 1) {
        await sleep(1500);
        const keysFrom = server.history.length;
        for (const step of keyPlan(total)) {
          const before = records("projector", keysFrom).length;
          key(step === "next" ? "Right" : "Left");
          await until(
            () => records("projector", keysFrom).length > before,
            "slide after a key",
            20000,
          );
          await sleep(KEY_PAUSE_MS);
        }
        await sleep(1000);
        keyed = records("projector", keysFrom);
      }
      key("Escape");
      await sleep(1500);
    }
    // Keys through the X server carry the web view's own time stamps; the records hold them.
    print("desktop host", figures(starts, keyed, records("preview")));
  } finally {
    await host?.stop();
    await service.stop();
    await server.close();
    await display.stop();
    profile.remove();
    if (ui) rmSync(ui, { recursive: true, force: true });
  }
}

// `node measure.mjs chromium` or `… host` runs one of the two.
const only = process.argv[2];
console.log(`load average ${loadavg()[0].toFixed(1)}`);
if (only !== "host") await inChromium();
if (only !== "chromium") await inHost();
