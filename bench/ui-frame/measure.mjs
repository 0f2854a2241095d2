// Start-up of the interface as a browser gets it from the service (figures only; it asserts no
// time): the initial assets as sent (bytes on the wire with the compression the service chose),
// and in headless Chromium the time from navigation to a usable sign-in form, to the workspace
// for a stored session, and to a bare page with one password field served the same way.
// Needs ui/dist and the service (make build; PELORIN_SERVER names another build).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { request } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "@playwright/test";
import {
  interfaceCopy,
  requireBuilt,
  uiDist as dist,
} from "../startup/interface.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const server = process.env.PELORIN_SERVER ?? "build/bin/pelorin-server";
const BARE = "bench-bare.html";

requireBuilt("bench/ui-frame", [join(dist, "index.html"), server]);

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

async function waitFor(url) {
  for (let i = 0; i < 300; i++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no answer from ${url}`);
}

// The service on a copy of ui/dist with the bare page beside it, so both come the same way.
async function startService() {
  const port = await freePort();
  const data = mkdtempSync(join(tmpdir(), "pelorin-bench-data-"));
  const ui = interfaceCopy("pelorin-bench-ui-", {
    pages: {
      [BARE]:
        '<!doctype html><html><head><meta charset="utf-8"><title>bare</title></head>' +
        '<body><form><input type="password" name="password"></form></body></html>',
    },
  });
  const child = spawn(
    server,
    [
      "serve",
      "--listen",
      `127.0.0.1:${port}`,
      "--data",
      data,
      "--ui",
      ui,
      "--no-request-log",
    ],
    { stdio: "ignore" },
  );
  const base = `http://127.0.0.1:${port}`;
  await waitFor(`${base}/v1/health`);
  return {
    base,
    data,
    stop: () => {
      child.kill();
      rmSync(data, { recursive: true, force: true });
      rmSync(ui, { recursive: true, force: true });
    },
  };
}

async function session(service) {
  const email = "bench@example.org";
  const password = "bench-password-1";
  await new Promise((done, fail) => {
    const add = spawn(server, [
      "users",
      "add",
      "--email",
      email,
      "--role",
      "admin",
      "--data",
      service.data,
    ]);
    add.stdin.end(`${password}\n`);
    add.on("exit", (code) =>
      code === 0 ? done() : fail(new Error(`users add: ${code}`)),
    );
  });
  const answer = await fetch(`${service.base}/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email, password }),
  }).then((r) => r.json());
  await fetch(`${service.base}/v1/bulletins`, {
    method: "POST",
    headers: {
      "content-type": "application/json",
      authorization: `Bearer ${answer.token}`,
    },
    body: JSON.stringify({ serviceDate: "2026-06-14" }),
  });
  return answer;
}

// Bytes on the wire for one file, as a browser asks for it.
function sent(base, path) {
  return new Promise((done, fail) => {
    const req = request(
      `${base}${path}`,
      { headers: { "accept-encoding": "gzip, deflate, br" } },
      (res) => {
        let bytes = 0;
        res.on("data", (c) => (bytes += c.length));
        res.on("end", () =>
          done({
            bytes,
            encoding: res.headers["content-encoding"] ?? "identity",
          }),
        );
      },
    );
    req.on("error", fail);
    req.end();
  });
}

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

async function initialAssets(base) {
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const refs = (pattern) => [...html.matchAll(pattern)].map((m) => m[1]);
  const groups = {
    "entry page": ["/"],
    JavaScript: [
      ...refs(/<script[^>]+type="module"[^>]+src="([^"]+)"/g),
      ...refs(/<link[^>]+rel="modulepreload"[^>]+href="([^"]+)"/g),
    ],
    CSS: refs(/<link[^>]+rel="stylesheet"[^>]+href="([^"]+)"/g),
  };
  for (const [name, paths] of Object.entries(groups)) {
    let raw = 0;
    let wire = 0;
    const encodings = new Set();
    for (const path of paths) {
      raw += readFileSync(
        join(dist, path === "/" ? "index.html" : path),
      ).length;
      const got = await sent(base, path);
      wire += got.bytes;
      encodings.add(got.encoding);
    }
    console.log(
      `initial ${name}: ${kb(raw)} in ${paths.length} file(s), sent as ${kb(wire)} (${[...encodings].join(", ")})`,
    );
  }
}

// Time after navigation at which `ready` first holds, from inside the page. A first visit
// has nothing cached; with `visits` > 1 the page is opened that often in one browser profile
// and the last visit counts (files from the cache, compiled code from the engine's cache,
// as for staff who open the interface every week).
async function timeTo(browser, url, ready, init, visits = 1) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  if (init) await context.addInitScript(init.script, init.arg);
  const page = await context.newPage();
  await page.addInitScript((test) => {
    const check = new Function(`return (${test})()`);
    const observer = new MutationObserver(() => {
      if (window.__readyAt === undefined && check()) {
        window.__readyAt = performance.now();
        observer.disconnect();
      }
    });
    observer.observe(document, {
      subtree: true,
      childList: true,
      attributes: true,
    });
  }, ready.toString());
  let ms = 0;
  for (let visit = 0; visit < visits; visit++) {
    await page.goto(visit === 0 ? url : "about:blank");
    if (visit > 0) await page.goto(url);
    const at = await page.waitForFunction(() => window.__readyAt, undefined, {
      timeout: 30_000,
    });
    ms = await at.jsonValue();
  }
  await context.close();
  return ms;
}

// Usable: the field is there and the start-up splash no longer covers it.
const uncovered = () => {
  const splash = document.getElementById("boot-splash");
  return !splash || splash.classList.contains("boot-splash--done");
};
const signInReady = `() => !!document.querySelector('input[type=password]') && (${uncovered})()`;
// The entry page draws the sign-in form before the code arrives; the interface's own form then
// takes it over (from then on the sign-in button works).
const signInTakenOver = `() => !!document.querySelector('input[type=password]') && !document.querySelector('[data-first-screen]') && (${uncovered})()`;
const workspaceReady = `() => !!document.querySelector('.workspace__title') && (${uncovered})()`;
const bareReady = `() => !!document.querySelector('input[type=password]')`;

function storeSession(answer) {
  localStorage.setItem("file-service-auth-token", answer.token);
  localStorage.setItem("file-service-auth-expires", answer.expiresAt);
  localStorage.setItem("file-service-auth-user", JSON.stringify(answer.user));
  if (answer.refreshToken)
    localStorage.setItem("file-service-auth-refresh", answer.refreshToken);
}

const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(0)} ms (${sorted[0].toFixed(0)}–${sorted.at(-1).toFixed(0)}) of ${values.length}`;
};

const service = await startService();
const browser = await chromium.launch({
  executablePath: process.env.PELORIN_CHROMIUM ?? "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-dev-shm-usage",
  ],
});
try {
  await initialAssets(service.base);
  const answer = await session(service);
  const runs = {
    bare: [],
    signIn: [],
    takenOver: [],
    workspace: [],
    workspaceAgain: [],
  };
  // One warm-up of each, then the runs interleaved so a change of machine load hits all alike.
  for (let run = 0; run <= RUNS; run++) {
    const bare = await timeTo(browser, `${service.base}/${BARE}`, bareReady);
    const signIn = await timeTo(browser, `${service.base}/`, signInReady);
    const takenOver = await timeTo(
      browser,
      `${service.base}/`,
      signInTakenOver,
    );
    const workspace = await timeTo(
      browser,
      `${service.base}/`,
      workspaceReady,
      {
        script: storeSession,
        arg: answer,
      },
    );
    const workspaceAgain = await timeTo(
      browser,
      `${service.base}/`,
      workspaceReady,
      { script: storeSession, arg: answer },
      3,
    );
    if (run === 0) continue;
    runs.bare.push(bare);
    runs.signIn.push(signIn);
    runs.takenOver.push(takenOver);
    runs.workspace.push(workspace);
    runs.workspaceAgain.push(workspaceAgain);
  }
  console.log(
    `load average ${(await import("node:os")).loadavg()[0].toFixed(1)}; headless Chromium, from navigation:`,
  );
  console.log(`  bare page with a password field: ${summary(runs.bare)}`);
  console.log(`  usable sign-in form:             ${summary(runs.signIn)}`);
  console.log(`  sign-in taken over by the code:  ${summary(runs.takenOver)}`);
  console.log(`  workspace, stored session:       ${summary(runs.workspace)}`);
  console.log(
    `  the same, third visit (cached):  ${summary(runs.workspaceAgain)}`,
  );
} finally {
  await browser.close();
  service.stop();
}
