// Start-up of the desktop host under Xvfb: time from process start to the first screen
// the page reports, resident memory after start, the same page in headless Chromium,
// and the floor (a bare WebKitGTK window with a one-line page). Medians of 5 runs after
// one warm-up run each. Prints figures only; asserts nothing.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import {
  existsSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import {
  freshProfile,
  makeContentDir,
  memoryOf,
  sleep,
  startDisplay,
  startHost,
  startReportServer,
} from "../../e2e/host/driver.mjs";
import {
  interfaceCopy,
  repoRoot,
  requireBuilt,
  uiDist,
} from "../startup/interface.mjs";

const RUNS = 5;
const bin = process.env.PELORIN_BIN_DIR || join(repoRoot, "build/bin");
const hostBinary = join(bin, "pelorin");
const floorBinary = join(bin, "pelorin-bench-floor");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

requireBuilt("bench/host", [
  hostBinary,
  floorBinary,
  join(uiDist, "index.html"),
]);

// The page reports two moments: its first painted frame, and the interface's own
// first-screen mark when the frame sets one (absent from a one-line page).
const reporter = (base) => `<script>(() => {
  const send = (kind, at) => fetch('${base}/report/' + kind, { method: 'POST', mode: 'no-cors', body: String(Math.round(at)) });
  requestAnimationFrame(() => requestAnimationFrame(() => send('paint', performance.timeOrigin + performance.now())));
  const started = Date.now();
  const poll = () => {
    const mark = performance.getEntriesByName('pelorin:first-screen')[0];
    if (mark) send('mark', performance.timeOrigin + mark.startTime);
    else if (Date.now() - started < 15000) setTimeout(poll, 20);
  };
  poll();
})();</script>`;

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".png": "image/png",
};

async function startServer() {
  let waiting = new Map();
  let staticRoot = null;
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const url = new URL(req.url, "http://127.0.0.1");
      if (url.pathname.startsWith("/report/")) {
        const kind = url.pathname.slice(8);
        waiting.get(kind)?.(Number(Buffer.concat(chunks).toString()));
        waiting.delete(kind);
        res.writeHead(204, { "access-control-allow-origin": "*" });
        res.end();
        return;
      }
      const file = join(
        staticRoot,
        url.pathname === "/" ? "index.html" : url.pathname,
      );
      const path =
        existsSync(file) && file.startsWith(staticRoot)
          ? file
          : join(staticRoot, "index.html");
      res.writeHead(200, {
        "content-type": types[extname(path)] ?? "application/octet-stream",
      });
      res.end(readFileSync(path));
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    serve: (root) => (staticRoot = resolve(root)),
    expect: (kind, timeoutMs = 30000) =>
      new Promise((res) => {
        const timer = setTimeout(
          () => (waiting.delete(kind), res(null)),
          timeoutMs,
        );
        waiting.set(kind, (at) => (clearTimeout(timer), res(at)));
      }),
    reset: () => (waiting = new Map()),
    close: () => new Promise((r) => server.close(r)),
  };
}

const pageCopy = (base) =>
  interfaceCopy("pelorin-bench-page-", {
    entry: (html) =>
      html.replace(/<head[^>]*>/i, (head) => head + reporter(base)),
  });

function onePage(base) {
  const dir = mkdtempSync(join(tmpdir(), "pelorin-bench-one-"));
  writeFileSync(
    join(dir, "index.html"),
    `<!doctype html><html><head>${reporter(base)}</head><body>Pelorin</body></html>`,
  );
  return dir;
}

const median = (xs) => {
  const v = xs.filter((x) => x !== null).sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : null;
};
const ms = (x) => (x === null ? "n/a" : `${Math.round(x)} ms`);

async function measure(
  label,
  server,
  start,
  { withMark = false, memory = false } = {},
) {
  const paints = [];
  const marks = [];
  const rss = [];
  for (let i = 0; i <= RUNS; i++) {
    server.reset();
    const paint = server.expect("paint");
    const mark = withMark
      ? server.expect("mark", 20000)
      : Promise.resolve(null);
    const run = start();
    const paintAt = await paint;
    const markAt = await mark;
    if (memory) await sleep(1000);
    const kib = memory ? memoryOf(run.pid) : null;
    await run.stop();
    if (i === 0) continue; // warm-up: caches and compiled shaders of a first start
    paints.push(paintAt === null ? null : paintAt - run.startedAt);
    marks.push(markAt === null ? null : markAt - run.startedAt);
    rss.push(kib);
  }
  const line = [`${label}: first paint ${ms(median(paints))}`];
  if (withMark) line.push(`first-screen mark ${ms(median(marks))}`);
  if (memory) {
    const mb = (field) =>
      `${Math.round(median(rss.map((r) => r[field])) / 1024)} MB`;
    line.push(
      `resident ${mb("ownRss")} own, ${mb("treeRss")} with its web processes (proportional ${mb("treePss")})`,
    );
  }
  console.log(line.join(", "));
  return { paint: median(paints), mark: median(marks) };
}

function process_(child, startedAt) {
  const exited = new Promise((r) => child.on("exit", r));
  return {
    pid: child.pid,
    startedAt,
    stop: () => {
      if (child.exitCode === null && child.signalCode === null)
        child.kill("SIGTERM");
      return exited;
    },
  };
}

const display = await startDisplay();
const server = await startServer();
const profile = freshProfile();
const temp = [];
try {
  const env = {
    ...process.env,
    ...profile.env,
    DISPLAY: display.display,
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
  };
  console.log(
    `bench/host: median of ${RUNS} runs after a warm-up, Xvfb ${display.display}`,
  );

  server.serve(temp[temp.push(onePage(server.base)) - 1]);
  const floor = await measure(
    "bare WebKitGTK window, one-line page (floor)",
    server,
    () =>
      process_(
        spawn(floorBinary, [`${server.base}/index.html`], {
          env,
          stdio: "ignore",
        }),
        Date.now(),
      ),
    { memory: true },
  );

  const hostRun = (contentDir) => () => {
    const h = startHost({
      display: display.display,
      profile,
      contentDir,
      binary: hostBinary,
    });
    return { pid: h.child.pid, startedAt: h.startedAt, stop: h.stop };
  };
  const oneLine = temp[temp.push(onePage(server.base)) - 1];
  await measure("host, one-line page", server, hostRun(oneLine), {
    memory: true,
  });

  const ui = temp[temp.push(pageCopy(server.base)) - 1];
  const host = await measure("host, interface", server, hostRun(ui), {
    withMark: true,
    memory: true,
  });

  server.serve(ui);
  const userData =
    temp[temp.push(mkdtempSync(join(tmpdir(), "pelorin-bench-chromium-"))) - 1];
  await measure(
    "headless Chromium, interface",
    server,
    () =>
      process_(
        spawn(
          chromium,
          [
            "--headless=new",
            "--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            `--user-data-dir=${userData}`,
            "--window-size=1280,840",
            `${server.base}/index.html`,
          ],
          { env, stdio: "ignore" },
        ),
        Date.now(),
      ),
    { withMark: true },
  );

  // Bytes through the channel: a 10 MiB download saved, a 10 MiB body fetched by the host.
  const loopback = await startReportServer();
  const size = 10 * 1024 * 1024;
  const page = makeContentDir({
    mode: "throughput",
    report: loopback.base,
    echo: loopback.base,
    size,
    rounds: RUNS,
    downloadDir: join(profile.home, "bench-downloads"),
  });
  temp.push(page);
  const h = startHost({
    display: display.display,
    profile,
    contentDir: page,
    binary: hostBinary,
  });
  const times = await loopback.report("throughput", 120000).catch(() => null);
  await h.stop();
  await loopback.close();
  if (times) {
    console.log(
      `channel, 10 MiB: save_download ${ms(median(times.save))}, http_fetch body ${ms(median(times.fetch))}`,
    );
  }

  if (floor.paint !== null && host.paint !== null) {
    console.log(
      `host interface first paint / floor: ${(host.paint / floor.paint).toFixed(2)}x (aim: within 1.4x, under 500 ms; resident under 120 MB)`,
    );
  }
  // The first-screen mark of a fresh profile is the sign-in screen drawn and usable.
  if (floor.paint !== null && host.mark !== null) {
    console.log(
      `host sign-in screen / floor: ${ms(host.mark)} / ${ms(floor.paint)} = ${(host.mark / floor.paint).toFixed(2)}x (aim: within 1.3x)`,
    );
  }
} finally {
  await server.close();
  display.stop();
  profile.remove();
  for (const d of temp) rmSync(d, { recursive: true, force: true });
}
