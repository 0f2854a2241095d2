// Small driver for the desktop host under Xvfb: a display, a loopback server that
// receives the pages' reports, and the real host binary with a fresh profile.
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import {
  cpSync,
  mkdtempSync,
  readdirSync,
  rmSync,
  writeFileSync,
  mkdirSync,
  readFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../..");
export const hostBinary =
  process.env.PELORIN_HOST_BIN || join(repoRoot, "build/bin/pelorin");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Xvfb picks a free display itself and tells us which through -displayfd.
export async function startDisplay() {
  const xvfb = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    },
  );
  const display = await new Promise((res, rej) => {
    let text = "";
    const timer = setTimeout(() => rej(new Error("Xvfb did not start")), 10000);
    xvfb.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) {
        clearTimeout(timer);
        res(`:${text.trim()}`);
      }
    });
    xvfb.on("exit", (code) => rej(new Error(`Xvfb exited with ${code}`)));
  });
  return { display, stop: () => xvfb.kill() };
}

// Receives reports (POST /report/<name>), hands out the next step (GET /command), and
// answers /echo without any cross-origin headers so only the host's fetch can read it.
export async function startReportServer() {
  const reports = new Map();
  const waiters = new Map();
  let command = "";
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const body = Buffer.concat(chunks).toString();
      const url = new URL(req.url, "http://127.0.0.1");
      if (url.pathname === "/slow") {
        // Answers late, so a cancelled request shows as cancelled and not as done.
        const timer = setTimeout(() => res.end("late"), 5000);
        res.on("close", () => clearTimeout(timer));
        return;
      }
      if (url.pathname === "/bytes") {
        res.writeHead(200, { "content-type": "application/octet-stream" });
        res.end(Buffer.alloc(Number(url.searchParams.get("n")), 1));
        return;
      }
      if (url.pathname === "/echo") {
        res.writeHead(200, {
          "content-type": "application/json",
          "x-echo": "reached",
        });
        res.end(
          JSON.stringify({
            method: req.method,
            path: req.url,
            header: req.headers["x-e2e"] ?? null,
            body,
          }),
        );
        return;
      }
      const cors = {
        "access-control-allow-origin": "*",
        "access-control-allow-methods": "GET, POST",
      };
      if (url.pathname.startsWith("/report/")) {
        const name = url.pathname.slice("/report/".length);
        const data = body ? JSON.parse(body) : null;
        reports.set(name, data);
        if (process.env.E2E_DEBUG)
          console.error("report", name, body.slice(0, 400));
        waiters.get(name)?.forEach((w) => w(data));
        waiters.delete(name);
      }
      res.writeHead(200, { ...cors, "content-type": "text/plain" });
      res.end(url.pathname === "/command" ? command : "ok");
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    setCommand: (c) => (command = c),
    report: (name, timeoutMs = 20000) =>
      reports.has(name)
        ? Promise.resolve(reports.get(name))
        : new Promise((res, rej) => {
            const timer = setTimeout(
              () =>
                rej(new Error(`no report "${name}" within ${timeoutMs} ms`)),
              timeoutMs,
            );
            const list = waiters.get(name) ?? [];
            list.push((d) => (clearTimeout(timer), res(d)));
            waiters.set(name, list);
          }),
    forget: (name) => reports.delete(name),
    close: () => new Promise((r) => server.close(r)),
  };
}

// A copy of the test page with its configuration written beside it.
export function makeContentDir(config) {
  const dir = mkdtempSync(join(tmpdir(), "pelorin-e2e-page-"));
  cpSync(join(here, "fixtures/app"), dir, { recursive: true });
  writeFileSync(
    join(dir, "assets/config.js"),
    `window.E2E = ${JSON.stringify(config)};\n`,
  );
  return dir;
}

// A copy of the built interface that talks to another service address and runs a script of
// the test's own before the interface's scripts.
export function makeInterfaceDir({ apiBase, headScript }) {
  const dist = process.env.PELORIN_UI_DIST || join(repoRoot, "ui/dist");
  const dir = mkdtempSync(join(tmpdir(), "pelorin-e2e-ui-"));
  cpSync(dist, dir, { recursive: true });
  const built = process.env.PELORIN_API_BASE || "http://127.0.0.1:8787";
  let replaced = 0;
  for (const name of readdirSync(join(dir, "assets"))) {
    if (!name.endsWith(".js")) continue;
    const file = join(dir, "assets", name);
    const text = readFileSync(file, "utf8");
    if (!text.includes(built)) continue;
    writeFileSync(file, text.split(built).join(apiBase));
    replaced++;
  }
  if (replaced === 0)
    throw new Error(`ui/dist does not name the service as ${built}`);
  const index = join(dir, "index.html");
  writeFileSync(
    index,
    readFileSync(index, "utf8").replace(
      /<head[^>]*>/i,
      (head) => `${head}<script>${headScript}</script>`,
    ),
  );
  return dir;
}

// An address on loopback where nothing listens: a service that is not running.
export async function deadAddress() {
  const probe = createServer();
  await new Promise((r) => probe.listen(0, "127.0.0.1", r));
  const { port } = probe.address();
  await new Promise((r) => probe.close(r));
  return `http://127.0.0.1:${port}`;
}

export function freshProfile() {
  const home = mkdtempSync(join(tmpdir(), "pelorin-e2e-home-"));
  for (const d of [".local/share", ".cache", ".config"])
    mkdirSync(join(home, d), { recursive: true });
  return {
    home,
    env: {
      HOME: home,
      XDG_DATA_HOME: join(home, ".local/share"),
      XDG_CACHE_HOME: join(home, ".cache"),
      XDG_CONFIG_HOME: join(home, ".config"),
    },
    // WebKit's helper processes may still be writing caches for a moment after the host ends.
    remove: () =>
      rmSync(home, {
        recursive: true,
        force: true,
        maxRetries: 10,
        retryDelay: 200,
      }),
  };
}

export function startHost({
  display,
  profile,
  contentDir,
  binary = hostBinary,
  args = [],
  env: extraEnv = {},
}) {
  const env = {
    ...process.env,
    ...profile.env,
    DISPLAY: display,
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
    ...extraEnv,
  };
  delete env.PELORIN_HOST_CONTENT_DIR;
  if (contentDir) env.PELORIN_HOST_CONTENT_DIR = contentDir;
  const startedAt = Date.now();
  // Its own process group: stopping it also ends WebKit's helper processes. It starts in
  // the profile's home, so nothing it writes by a relative path lands in the repository.
  const child = spawn(binary, args, {
    cwd: profile.home,
    env,
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((r) =>
    child.on("exit", (code, signal) => r({ code, signal })),
  );
  return {
    child,
    startedAt,
    exited,
    output: () => output,
    // Waits for the process to end by itself; kills it after the timeout.
    async waitExit(timeoutMs = 15000) {
      const timer = sleep(timeoutMs).then(() => null);
      const result = await Promise.race([exited, timer]);
      if (result) return result;
      child.kill("SIGKILL");
      throw new Error(`host did not exit within ${timeoutMs} ms\n${output}`);
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null)
        child.kill("SIGTERM");
      await exited;
      await endGroup(child.pid);
    },
  };
}

// Waits for every process of the group to end, killing what is left after 5 s.
async function endGroup(pgid) {
  const alive = () => {
    try {
      process.kill(-pgid, 0);
      return true;
    } catch {
      return false;
    }
  };
  for (let i = 0; i < 50 && alive(); i++) await sleep(100);
  if (alive()) process.kill(-pgid, "SIGKILL");
}

// Captures the screen until it shows more than a flat colour (a fresh profile spends
// a few seconds compiling the renderer's shaders before the first frame with text).
// Returns the number of distinct colours of the last capture.
export async function screenshot(display, file, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    execFileSync("import", ["-display", display, "-window", "root", file]);
    const colours = Number(
      execFileSync("convert", [file, "-format", "%k", "info:"])
        .toString()
        .trim(),
    );
    if (colours > 8 || Date.now() > deadline) return colours;
    await sleep(250);
  }
}

// Memory of a process and everything it started (WebKit draws and runs scripts in child
// processes), in KiB: resident size of the process itself, and the proportional sizes
// summed over the tree, which counts shared libraries once instead of once per process.
export function memoryOf(pid) {
  const read = (p, field) => {
    try {
      const m = readFileSync(`/proc/${p}/smaps_rollup`, "utf8").match(
        new RegExp(`^${field}:\\s+(\\d+)`, "m"),
      );
      return m ? Number(m[1]) : 0;
    } catch {
      return 0; // the process ended meanwhile
    }
  };
  const tree = [pid, ...descendants(pid)];
  return {
    ownRss: read(pid, "Rss"),
    treeRss: tree.reduce((sum, p) => sum + read(p, "Rss"), 0),
    treePss: tree.reduce((sum, p) => sum + read(p, "Pss"), 0),
  };
}

function descendants(pid) {
  let out = [];
  try {
    const children = readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8")
      .trim()
      .split(/\s+/)
      .filter(Boolean);
    for (const c of children)
      out = out.concat(Number(c), descendants(Number(c)));
  } catch {
    // no children file: nothing below
  }
  return out;
}

export { sleep };
