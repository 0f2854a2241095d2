// Self-updates of the desktop host end to end: the programs built for the update tests
// (this version and the next, trusting a key pair of the build folder), installed from a
// release package into a fresh profile, against an HTTPS update site of the test's own on
// loopback with its own certificate authority.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:https";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readlinkSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import {
  PASSWORD,
  adminWithBulletin,
  deadAddress,
  freshProfile,
  hostBinary,
  makeInterfaceDir,
  repoRoot,
  screenshot,
  sleep,
  startDisplay,
  startHost,
  weekdayZone,
  startReportServer,
  startService,
  serverBinary,
} from "./driver.mjs";
import { interfaceScript } from "./interface.mjs";

const build = dirname(dirname(hostBinary));
const programs = join(build, "update-test");
const testKey = join(build, "update-test-key");
const shots = join(repoRoot, "e2e/host/output");
const version = JSON.parse(
  readFileSync(join(repoRoot, "ui/package.json"), "utf8"),
).version;
const [major, minor, patch] = version.split(".").map(Number);
const next = `${major}.${minor}.${patch + 1}`;

let display;
let reports;
let site;
let work;

const run = (cmd, args, env = {}) =>
  execFileSync(cmd, args, {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  }).toString();

// A certificate authority of the test's own and a certificate for 127.0.0.1 signed by it.
function makeCertificates(dir) {
  const ec = [
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
  ];
  run("openssl", [
    "req",
    "-x509",
    ...ec,
    "-keyout",
    join(dir, "ca.key"),
    "-out",
    join(dir, "ca.pem"),
    "-days",
    "2",
    "-subj",
    "/CN=Pelorin update test authority",
  ]);
  run("openssl", [
    "req",
    ...ec,
    "-keyout",
    join(dir, "site.key"),
    "-out",
    join(dir, "site.csr"),
    "-subj",
    "/CN=127.0.0.1",
  ]);
  writeFileSync(join(dir, "site.ext"), "subjectAltName=IP:127.0.0.1\n");
  run("openssl", [
    "x509",
    "-req",
    "-in",
    join(dir, "site.csr"),
    "-CA",
    join(dir, "ca.pem"),
    "-CAkey",
    join(dir, "ca.key"),
    "-CAcreateserial",
    "-out",
    join(dir, "site.pem"),
    "-days",
    "2",
    "-extfile",
    join(dir, "site.ext"),
  ]);
}

// Serves <root>/<folder>/<file>; packages go out in slices so the download takes a few
// seconds and its banner can be seen. Every request is logged.
async function startSite(root, certs) {
  const requests = [];
  const server = createServer(
    {
      key: readFileSync(join(certs, "site.key")),
      cert: readFileSync(join(certs, "site.pem")),
    },
    async (req, res) => {
      requests.push(req.url);
      const file = join(
        root,
        decodeURIComponent(new URL(req.url, "https://x").pathname),
      );
      if (
        !file.startsWith(root) ||
        !existsSync(file) ||
        statSync(file).isDirectory()
      ) {
        res.writeHead(404).end();
        return;
      }
      const bytes = readFileSync(file);
      res.writeHead(200, { "content-length": bytes.length });
      if (!file.endsWith(".tar.gz")) return res.end(bytes);
      const slices = 40;
      const size = Math.ceil(bytes.length / slices);
      for (let i = 0; i < slices && !res.destroyed; i++) {
        res.write(bytes.subarray(i * size, (i + 1) * size));
        await sleep(200);
      }
      res.end();
    },
  );
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    base: `https://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((r) => server.close(r)),
  };
}

const keyLine = (pub) => readFileSync(pub, "utf8").split("\n")[1];

function makePackage(program, v, key, pub, out, baseUrl) {
  run(join(repoRoot, "scripts/package"), [
    "--program",
    program,
    "--version",
    v,
    "--key",
    key,
    "--public-key",
    keyLine(pub),
    "--out",
    out,
    "--base-url",
    baseUrl,
  ]);
  return join(
    out,
    readdirSync(out).find((f) => f.endsWith(".tar.gz")),
  );
}

before(async () => {
  for (const kind of ["current", "next"])
    assert.ok(
      existsSync(join(programs, `pelorin-update-test-${kind}`)),
      `the update test programs are not built in ${programs}`,
    );
  mkdirSync(shots, { recursive: true });
  work = mkdtempSync(join(tmpdir(), "pelorin-e2e-updates-"));
  makeCertificates(work);
  const files = join(work, "site");
  // Addresses of the site are known once it listens; the manifests are written after that.
  site = await startSite(files, work);
  const testPub = join(testKey, "test.pub");
  const testSec = join(testKey, "test.key");
  run("minisign", [
    "-G",
    "-W",
    "-p",
    join(work, "other.pub"),
    "-s",
    join(work, "other.key"),
  ]);
  makePackage(
    join(programs, "pelorin-update-test-current"),
    version,
    testSec,
    testPub,
    join(work, "installer"),
    site.base + "/installer/",
  );
  makePackage(
    join(programs, "pelorin-update-test-next"),
    next,
    testSec,
    testPub,
    join(files, "good"),
    site.base + "/good/",
  );
  makePackage(
    join(programs, "pelorin-update-test-next"),
    next,
    join(work, "other.key"),
    join(work, "other.pub"),
    join(files, "other-key"),
    site.base + "/other-key/",
  );
  display = await startDisplay();
  reports = await startReportServer();
});

after(async () => {
  await site?.close();
  await reports?.close();
  display?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

// Runs before the interface: English texts, the running version, the banner's states and
// the version kept from before, all reported to the loopback server. A restart is held for a
// moment so the installing banner can be seen; `projector` opens a slideshow window first.
const watcher = (report, { projector = false } = {}) => `(() => {
  const host = window.__PELORIN_HOST__;
  if (!host) return;
  localStorage.setItem("locale", "en");
  const send = (name, body) =>
    fetch(${JSON.stringify(report)} + "/report/" + name, { method: "POST", body: JSON.stringify(body) });
  const channel = window.webkit.messageHandlers.pelorin;
  const post = channel.postMessage.bind(channel);
  try {
    channel.postMessage = (m) =>
      m && m.command === "restart" ? new Promise((r) => setTimeout(r, 6000)).then(() => post(m)) : post(m);
  } catch {}
  if (${projector} && host.label === "main")
    host.invoke("window_create", { label: "bulletin-slideshow-projector", url: "/index.html#/" });
  host.invoke("app_version").then(async (v) => {
    send("version-" + v, { version: v, previous: await host.invoke("updater_previous_version") });
    let last = "none";
    const kinds = { Downloading: "downloading", Installing: "installing", "The automatic": "failed" };
    const look = () => {
      const banner = document.querySelector(".update-banner");
      const text = banner ? banner.textContent : "";
      const kind = text ? Object.entries(kinds).find(([k]) => text.startsWith(k))?.[1] ?? "other" : "none";
      if (kind === last) return;
      last = kind;
      send("banner-" + kind + "-" + v, { text, at: Date.now() });
    };
    new MutationObserver(look).observe(document, { subtree: true, childList: true, characterData: true });
    look();
  });
})();`;

// A profile with the current version installed by the release package's own installer.
async function installed(t, folder, options) {
  const profile = freshProfile();
  const root = join(profile.home, ".local/share/pelorin");
  run("tar", [
    "-xzf",
    readdirSync(join(work, "installer"))
      .map((f) => join(work, "installer", f))
      .find((f) => f.endsWith(".tar.gz")),
    "-C",
    work,
  ]);
  run(join(work, `pelorin-${version}`, "install"), [], {
    ...profile.env,
    PELORIN_NO_MENU_ENTRY: "1",
  });
  const ui = makeInterfaceDir({
    apiBase: await deadAddress(),
    headScript: watcher(reports.base, options),
  });
  const host = startHost({
    display: display.display,
    profile,
    contentDir: ui,
    binary: join(root, "current", "pelorin"),
    env: {
      // The primary address does not answer: the fallback is asked next.
      PELORIN_TEST_UPDATE_ENDPOINTS: `https://127.0.0.1:${new URL(await deadAddress()).port}/latest.json ${site.base}/${folder}/latest.json`,
      PELORIN_TEST_UPDATE_CA: join(work, "ca.pem"),
      // Screen grabs on the virtual display miss what the accelerated compositor draws.
      WEBKIT_DISABLE_COMPOSITING_MODE: "1",
      // Local time outside the Sunday hold, whatever day the suite runs.
      ...weekdayZone(),
    },
  });
  t.after(async () => {
    await host.stop();
    profile.remove();
    rmSync(ui, { recursive: true, force: true });
  });
  return { host, root };
}

const link = (root, name) => readlinkSync(join(root, name));

test("an update found is downloaded, installed, and the host restarts into it", async (t) => {
  const { host, root } = await installed(t, "good");
  assert.deepEqual(await reports.report(`version-${version}`, 45000), {
    version,
    previous: null,
  });
  await reports.report(`banner-downloading-${version}`, 30000);
  // The boot splash covers the page for its first seconds; the download takes eight.
  await sleep(5000);
  await screenshot(display.display, join(shots, "update-downloading.png"));
  const installing = await reports.report(
    `banner-installing-${version}`,
    30000,
  );
  await sleep(2500);
  await screenshot(display.display, join(shots, "update-installing.png"));
  assert.equal(
    installing.text,
    "Installing the update. The app will restart shortly.",
  );
  const downloading = await reports.report(`banner-downloading-${version}`);
  assert.equal(
    downloading.text,
    `Downloading version ${next}. The app will restart when it finishes.`,
  );
  // Same process, new program: the version answer changes and the old one is kept.
  assert.deepEqual(
    await reports.report(`version-${next}`, 45000),
    { version: next, previous: version },
    host.output(),
  );
  assert.equal(link(root, "current"), `pelorin-${next}`);
  assert.equal(link(root, "previous"), `pelorin-${version}`);
  assert.equal(host.child.exitCode, null);
});

test("a package signed with another key is not installed: the failure shows for 8 s", async (t) => {
  const { host, root } = await installed(t, "other-key");
  await reports.report(`version-${version}`, 45000);
  const failed = await reports.report(`banner-failed-${version}`, 45000);
  await sleep(2500);
  await screenshot(display.display, join(shots, "update-failed.png"));
  assert.equal(
    failed.text,
    "The automatic update did not finish. You can keep using this version.",
  );
  const gone = await reports.report(`banner-none-${version}`, 20000);
  assert.ok(
    gone.at - failed.at >= 7900,
    `the failure showed for ${gone.at - failed.at} ms`,
  );
  assert.equal(link(root, "current"), `pelorin-${version}`);
  assert.deepEqual(readdirSync(root).sort(), ["current", `pelorin-${version}`]);
  assert.equal(host.child.exitCode, null, host.output());
});

test("no update is tried while a slideshow window is open", async (t) => {
  const before = site.requests.length;
  const { root } = await installed(t, "good", { projector: true });
  await reports.report(`version-${version}`, 45000);
  await sleep(8000);
  assert.deepEqual(site.requests.slice(before), []);
  assert.equal(link(root, "current"), `pelorin-${version}`);
});

// Signs in through the form, opens the settings page and reports its update section.
const settingsSteps = async (page) => {
  const email = await page.until(
    () => document.querySelector("input[type=email]"),
    "the sign-in form",
  );
  page.type(email, page.config.email);
  page.type(
    document.querySelector("input[type=password]"),
    page.config.password,
  );
  document.querySelector("form button[type=submit]").click();
  await page.until(() => !location.hash.includes("/login"), "signing in");
  location.hash = "#/settings";
  const previous = await page.until(
    () =>
      [...document.querySelectorAll("span")].find((s) =>
        s.textContent.startsWith("Previous version:"),
      ),
    "the previous version",
  );
  await page.report("settings", {
    heading: document.querySelector("h1")?.textContent,
    current: [...document.querySelectorAll("p")].find((p) =>
      p.textContent.startsWith("Current version:"),
    )?.textContent,
    previous: previous.textContent,
    rollback: Boolean(page.button("Return to the previous version")),
    downloadFolder: [...document.querySelectorAll("h2")].some(
      (h) => h.textContent === "Download folder",
    ),
  });
};

test("the settings screen inside the host shows the version and offers the previous one", async (t) => {
  assert.ok(
    existsSync(serverBinary),
    `the service is not built at ${serverBinary}`,
  );
  const service = await startService();
  t.after(() => service.stop());
  const { email } = await adminWithBulletin(service);
  const profile = freshProfile();
  const root = join(profile.home, ".local/share/pelorin");
  // This version installed first, then the next one: the next runs, this one is kept.
  for (const dir of [join(work, "installer"), join(work, "site", "good")]) {
    const archive = readdirSync(dir).find((f) => f.endsWith(".tar.gz"));
    run("tar", ["-xzf", join(dir, archive), "-C", profile.home]);
  }
  for (const v of [version, next])
    run(join(profile.home, `pelorin-${v}`, "install"), [], {
      ...profile.env,
      PELORIN_NO_MENU_ENTRY: "1",
    });
  const ui = makeInterfaceDir({
    apiBase: service.base,
    headScript: interfaceScript(
      { report: reports.base, email, password: PASSWORD },
      { main: settingsSteps },
    ),
  });
  const host = startHost({
    display: display.display,
    profile,
    contentDir: ui,
    binary: join(root, "current", "pelorin"),
    env: {
      PELORIN_TEST_UPDATE_ENDPOINTS: `${site.base}/good/latest.json`,
      PELORIN_TEST_UPDATE_CA: join(work, "ca.pem"),
      WEBKIT_DISABLE_COMPOSITING_MODE: "1",
      ...weekdayZone(),
    },
  });
  t.after(async () => {
    await host.stop();
    profile.remove();
    rmSync(ui, { recursive: true, force: true });
  });
  const shown = await reports.report("settings", 90000);
  await sleep(2500);
  await screenshot(display.display, join(shots, "settings-host.png"));
  assert.deepEqual(shown, {
    heading: "Desktop settings",
    current: `Current version: ${next}`,
    previous: `Previous version: ${version}`,
    rollback: true,
    downloadFolder: true,
  });
});
