// Small driver for the desktop host under Xvfb: a display, a loopback server that
// receives the pages' reports, and the real host binary with a fresh profile.
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import {
  cpSync,
  existsSync,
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
import { after, before } from "node:test";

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
  const display = await displayOf(xvfb, "Xvfb");
  return { display, stop: () => xvfb.kill() };
}

// Two monitors side by side, 1920×1080 each. Xvfb's virtual monitors carry no output, and the
// toolkit lists only monitors that have one; Xorg's dummy driver has sixteen outputs, of which
// xrandr switches on the second to the right of the first. Full screen is something the window
// manager carries out, so a small one runs too.
const XORG_CONF = `Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1080
    Modes "1920x1080"
  EndSubSection
EndSection
`;

export async function startTwoMonitorDisplay() {
  const dir = mkdtempSync(join(tmpdir(), "pelorin-e2e-xorg-"));
  const conf = join(dir, "xorg.conf");
  writeFileSync(conf, XORG_CONF);
  mkdirSync(join(dir, "conf.d"));
  const xorg = spawn(
    "Xorg",
    [
      "-displayfd",
      "3",
      "-config",
      conf,
      "-configdir",
      join(dir, "conf.d"),
      "-logfile",
      join(dir, "xorg.log"),
      "-noreset",
      "-nolisten",
      "tcp",
    ],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] },
  );
  const display = await displayOf(xorg, "Xorg");
  const env = { ...process.env, DISPLAY: display, HOME: dir };
  const xrandr = (...args) => execFileSync("xrandr", args, { env });
  xrandr("--addmode", "DUMMY1", "1920x1080");
  xrandr("--output", "DUMMY1", "--mode", "1920x1080", "--pos", "1920x0");
  // A full query probes the outputs, which records the second one as connected; the toolkit
  // reads the current state without probing and would otherwise skip it.
  xrandr("--query");
  // The window manager runs its start-up command once it manages the screen.
  const ready = join(dir, "wm-ready");
  const wm = spawn("openbox", ["--startup", `touch ${ready}`], {
    env,
    stdio: "ignore",
  });
  const deadline = Date.now() + 10000;
  while (!existsSync(ready)) {
    if (Date.now() > deadline)
      throw new Error("the window manager did not start");
    await sleep(50);
  }
  return {
    display,
    stop: async () => {
      wm.kill();
      xorg.kill();
      await new Promise((r) =>
        xorg.exitCode !== null ? r() : xorg.on("exit", r),
      );
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The display number an X server writes to its -displayfd.
function displayOf(server, name) {
  return new Promise((res, rej) => {
    let text = "";
    const timer = setTimeout(
      () => rej(new Error(`${name} did not start`)),
      15000,
    );
    server.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) {
        clearTimeout(timer);
        res(`:${text.trim()}`);
      }
    });
    server.on("exit", (code) => rej(new Error(`${name} exited with ${code}`)));
  });
}

// Receives reports (POST /report/<name>), hands out the next step (GET /command), and
// answers /echo without any cross-origin headers so only the host's fetch can read it.
export async function startReportServer() {
  const reports = new Map();
  // Every report in the order it came, for callers that receive many under one name.
  const history = [];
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
      if (url.pathname === "/foreign") {
        // A page of another origin: whatever it can reach of the host's channel, it reports.
        res.writeHead(200, { "content-type": "text/html" });
        res.end(`<!doctype html><script>(async () => {
  const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pelorin;
  const tried = async (m) => h ? h.postMessage(m).then((v) => ({ answered: true, v }), (e) => ({ answered: false, e: String(e) })) : { channel: false };
  const result = { bridge: typeof window.__PELORIN_HOST__, hello: await tried({ command: "__hello" }),
    call: await tried({ id: 1, token: "guessed", command: "app_version", args: {} }) };
  fetch("/report/foreign-${url.searchParams.get("as") || "page"}", { method: "POST", body: JSON.stringify(result) });
})();</script>`);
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
        history.push({ name, data });
        if (process.env.E2E_DEBUG)
          console.error(
            new Date().toISOString(),
            "report",
            name,
            body.slice(0, 400),
          );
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
    history,
    setCommand: (c) => (command = c),
    report: (name, timeoutMs = 20000) =>
      reports.has(name)
        ? Promise.resolve(reports.get(name))
        : new Promise((res, rej) => {
            // Unreferenced: a wait nobody needs any more (the losing side of a race) does not
            // hold the test process open; the listening server does while a test runs.
            const timer = setTimeout(
              () =>
                rej(new Error(`no report "${name}" within ${timeoutMs} ms`)),
              timeoutMs,
            ).unref();
            const list = waiters.get(name) ?? [];
            list.push((d) => (clearTimeout(timer), res(d)));
            waiters.set(name, list);
          }),
    forget: (name) => reports.delete(name),
    // A report by name, or the failure a window reported first.
    reported(name, timeoutMs = 180000) {
      return Promise.race([
        this.report(name, timeoutMs),
        this.report("failed", timeoutMs + 1000).then((f) => {
          throw new Error(`${f.label}: ${f.message}`);
        }),
      ]);
    },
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

// The real service on a free loopback port with a fresh data folder; it finds the church's
// decks in the assets folder beside its binary's folder, and serves the interface folder `ui`
// when given one. `args` are further options of its command line.
export const serverBinary =
  process.env.PELORIN_SERVER || join(dirname(hostBinary), "pelorin-server");
export const PASSWORD = "correct horse 42";

// The common start of a test file driving the interface: the binaries are built, the screenshot
// folder exists, and one report server serves the file's tests (`suite.server` once started).
export function interfaceSuite() {
  const suite = { shots: join(here, "output"), server: null };
  before(async () => {
    assertBuilt();
    mkdirSync(suite.shots, { recursive: true });
    suite.server = await startReportServer();
  });
  after(() => suite.server?.close());
  return suite;
}

// Fails with a hint when the host or the service has not been built.
function assertBuilt() {
  for (const needed of [hostBinary, serverBinary])
    if (!existsSync(needed))
      throw new Error(
        `${needed} not found (build it, or set PELORIN_HOST_BIN / PELORIN_SERVER)`,
      );
}

export async function startService({ ui, args = [] } = {}) {
  const port = Number(new URL(await deadAddress()).port);
  const data = mkdtempSync(join(tmpdir(), "pelorin-e2e-service-"));
  const base = `http://127.0.0.1:${port}`;
  const child = spawn(
    serverBinary,
    [
      "serve",
      "--listen",
      `127.0.0.1:${port}`,
      "--data",
      data,
      "--mail-dir",
      join(data, "mail"),
      ...(ui ? ["--ui", ui] : []),
      ...args,
    ],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  let output = "";
  child.stdout.on("data", (d) => (output = (output + d).slice(-20000)));
  child.stderr.on("data", (d) => (output = (output + d).slice(-20000)));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill("SIGTERM");
      await new Promise((r) => child.on("exit", r));
    }
    rmSync(data, { recursive: true, force: true });
  };
  for (const deadline = Date.now() + 20000; ; await sleep(100)) {
    if (child.exitCode !== null) throw new Error(`service exited:\n${output}`);
    const health = await fetch(`${base}/v1/health`).catch(() => null);
    if (health?.ok) break;
    if (Date.now() > deadline) {
      await stop();
      throw new Error(`service did not answer:\n${output}`);
    }
  }
  return { base, output: () => output, stop };
}

// The coming Sunday (today on a Sunday) as YYYY-MM-DD in local time.
export function comingSunday(now = new Date()) {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  day.setDate(day.getDate() + ((7 - day.getDay()) % 7));
  const pad = (n) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

// The first account of a fresh service (its administrator) and the coming Sunday's bulletin;
// `call(path, body, method)` makes further requests as that account.
export async function adminWithBulletin(service, changes = {}) {
  const email = "admin@ellenvale.test";
  const call = async (path, body, token, method = "POST") => {
    const answer = await fetch(`${service.base}${path}`, {
      method,
      headers: {
        ...(body instanceof FormData
          ? {}
          : { "content-type": "application/json" }),
        ...(token ? { authorization: `Bearer ${token}` } : {}),
      },
      body: body instanceof FormData ? body : JSON.stringify(body),
    });
    if (!answer.ok)
      throw new Error(`${path}: ${answer.status} ${await answer.text()}`);
    return answer.json();
  };
  await call("/v1/auth/register", {
    email,
    password: PASSWORD,
    firstName: "Admin",
  });
  const { token } = await call("/v1/auth/login", { email, password: PASSWORD });
  const serviceDate = comingSunday();
  const { bulletin } = await call("/v1/bulletins", { serviceDate }, token);
  if (Object.keys(changes).length > 0)
    await call(`/v1/bulletins/${bulletin.id}`, changes, token, "PATCH");
  return {
    email,
    serviceDate,
    bulletinId: bulletin.id,
    call: (path, body, method = "POST") => call(path, body, token, method),
  };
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

// A download folder the user picked in the host's folder dialog in an earlier session: the
// host saves downloads only there, under it, or in the default downloads folder.
export function grantDownloadFolder(profile, folder) {
  const dir = join(profile.home, ".local/share/com.pelorin.desktop");
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, "download-folders"), `${folder}\n`, { flag: "a" });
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

// The interface holds automatic updates back from Saturday 18:00 to Sunday 14:00 local time.
// Scenarios about updates set the host's clock zone so that its local time lies outside that
// hold for the next `hours` (the nearest whole-hour zone), so they test the same thing on any
// day. Returns the environment for startHost: "Etc/GMT-5" is five hours east of UTC.
export function weekdayZone(now = new Date(), hours = 3) {
  const held = (t) => {
    const minute = (t.getUTCDay() * 24 + t.getUTCHours()) * 60 + t.getUTCMinutes();
    return minute >= (6 * 24 + 18) * 60 || minute < 14 * 60;
  };
  for (let step = 0; step <= 26; step++) {
    const east = step % 2 ? (step + 1) / 2 : -step / 2;
    if (east > 14 || east < -12) continue;
    const local = (later) => new Date(now.getTime() + (east + later) * 3_600_000);
    if ([0, hours / 2, hours].every((later) => !held(local(later))))
      return { TZ: `Etc/GMT${east > 0 ? "-" : "+"}${Math.abs(east)}` };
  }
  throw new Error(`no zone lies outside the update hold at ${now.toISOString()}`);
}
