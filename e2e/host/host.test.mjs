// The desktop host end to end: the real binary under Xvfb with a fresh profile, a test
// page served from the host's own origin, and a loopback server of the test's own.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  deadAddress,
  freshProfile,
  grantDownloadFolder,
  hostBinary,
  makeContentDir,
  makeInterfaceDir,
  repoRoot,
  screenshot,
  sleep,
  startDisplay,
  startHost,
  startReportServer,
} from "./driver.mjs";

const shots = join(repoRoot, "e2e/host/output");
let display;
let server;
let profile;
let downloadDir;
let contentDir;
const token = `value-${process.pid}-${Date.now()}`;

before(async () => {
  assert.ok(
    existsSync(hostBinary),
    `host binary not found at ${hostBinary} (build it, or set PELORIN_HOST_BIN)`,
  );
  mkdirSync(shots, { recursive: true });
  display = await startDisplay();
  server = await startReportServer();
  profile = freshProfile();
  downloadDir = join(profile.home, "chosen folder", "nested");
  // Picked in the folder dialog of an earlier session.
  grantDownloadFolder(profile, join(profile.home, "chosen folder"));
});

after(async () => {
  await server?.close();
  display?.stop();
  profile?.remove();
  if (contentDir) rmSync(contentDir, { recursive: true, force: true });
});

const page = (run) =>
  makeContentDir({
    report: server.base,
    echo: server.base,
    run,
    token,
    downloadDir,
  });

test("the host serves its page, answers the channel and manages windows", async (t) => {
  contentDir = page(1);
  const host = startHost({ display: display.display, profile, contentDir });
  try {
    const start = await server.report("main-start");
    await t.test(
      "the page is served from the local origin and finds the host",
      () => {
        assert.deepEqual(start, {
          origin: "pelorin://localhost",
          detected: true,
          label: "main",
          path: "/index.html",
        });
      },
    );

    const ops = await server.report("main-ops");
    await t.test("save_download writes the file and never overwrites", () => {
      assert.equal(ops.save1.value, join(downloadDir, "report.pptx"));
      assert.equal(ops.save2.value, join(downloadDir, "report (1).pptx"));
      assert.equal(ops.saveUnsafe.value, join(downloadDir, "c_d_.pptx"));
      assert.deepEqual(readdirSync(downloadDir).sort(), [
        "c_d_.pptx",
        "report (1).pptx",
        "report.pptx",
      ]);
      assert.equal(
        readFileSync(join(downloadDir, "report.pptx"), "utf8"),
        token,
      );
      assert.deepEqual(ops.saveNoBody, {
        ok: false,
        code: "save_failed",
        message: "expected file bytes",
      });
    });
    await t.test(
      "save_download refuses a relative folder and writes nothing",
      () => {
        assert.deepEqual(ops.saveRelative, {
          ok: false,
          code: "save_failed",
          message: "the download folder must be an absolute path: undefined",
        });
        assert.equal(existsSync(join(profile.home, "undefined")), false);
        assert.equal(existsSync(join(repoRoot, "e2e/host/undefined")), false);
        // Only the default folder and folders the user picked take files.
        assert.equal(ops.saveElsewhere.ok, false);
        assert.match(ops.saveElsewhere.message, /folder dialog/);
      },
    );
    await t.test(
      "HTTP fetch through the host reaches the loopback server without cross-origin rules",
      () => {
        assert.equal(ops.hostFetch.ok, true, JSON.stringify(ops.hostFetch));
        const { status, statusText, headers, body } = ops.hostFetch.value;
        assert.equal(status, 200);
        assert.equal(statusText, "OK");
        assert.ok(headers.some(([n, v]) => n === "x-echo" && v === "reached"));
        assert.deepEqual(JSON.parse(body), {
          method: "POST",
          path: "/echo?q=1",
          header: "yes",
          body: "ping",
        });
        // The same address from the page itself is blocked: the server sends no CORS headers.
        assert.equal(ops.pageFetch.ok, false);
        assert.equal(ops.badUrl.code, "url_not_allowed");
        assert.equal(ops.cancelled.code, "aborted");
        assert.equal(ops.openUrl.code, "open_failed");
      },
    );
    await t.test("application, monitor and window queries", () => {
      assert.equal(
        ops.version.value,
        JSON.parse(readFileSync(join(repoRoot, "ui/package.json"), "utf8"))
          .version,
      );
      assert.equal(ops.identifier.value, "com.pelorin.desktop");
      assert.equal(ops.monitors.value.length, 1);
      assert.deepEqual(ops.monitors.value[0].size, {
        width: 1920,
        height: 1080,
      });
      assert.deepEqual(ops.primary.value.position, { x: 0, y: 0 });
      assert.deepEqual(ops.windows.value, ["main"]);
      assert.equal(ops.state.value.title, "Pelorin — 艾伦谷教会");
      assert.deepEqual(ops.state.value.size, { width: 1280, height: 840 });
      assert.equal(ops.unknown.code, "unknown_command");
      assert.equal(ops.indexedDB.ok, true);
    });

    const colours = await screenshot(
      display.display,
      join(shots, "main-window.png"),
    );
    assert.ok(colours > 8, `the main window looks empty (${colours} colours)`);

    server.setCommand("create-windows");
    const windows = await server.report("main-windows", 40000);
    const projector = await server.report(
      "window-bulletin-slideshow-projector",
    );
    const stranger = await server.report("window-stranger");
    await t.test(
      "a projector window may use window operations; an unknown label may not",
      () => {
        assert.equal(windows.projector.ok, true);
        assert.equal(windows.stranger.ok, true);
        assert.equal(windows.duplicate.code, "window_error");
        assert.deepEqual(windows.created.sort(), [
          "bulletin-slideshow-projector",
          "stranger",
        ]);
        assert.deepEqual(windows.windows.value.sort(), [
          "bulletin-slideshow-projector",
          "main",
          "stranger",
        ]);
        // Both pages of the origin hear each other on a broadcast channel.
        assert.deepEqual(windows.heard, [
          "bulletin-slideshow-projector",
          "stranger",
        ]);

        assert.equal(projector.state.ok, true, JSON.stringify(projector.state));
        assert.equal(
          projector.state.value.label,
          "bulletin-slideshow-projector",
        );
        assert.equal(projector.decorations.ok, true);
        assert.equal(projector.fullscreen.value, false);
        assert.equal(projector.fetch.ok, true);
        assert.equal(projector.focusMain.ok, true);
        assert.deepEqual(projector.resize.value, {
          label: "bulletin-slideshow-projector",
          width: 800,
          height: 500,
        });

        for (const name of [
          "resize",
          "state",
          "decorations",
          "fullscreen",
          "fetch",
          "focusMain",
        ]) {
          assert.equal(stranger[name].code, "forbidden", name);
        }
        // The host's own commands stay open to every window.
        assert.equal(
          stranger.downloadDir.value,
          join(profile.home, "Downloads"),
        );
      },
    );
    server.setCommand("close");
    const exit = await host.waitExit();
    assert.deepEqual(exit, { code: 0, signal: null }, host.output());
  } finally {
    await host.stop();
  }
});

test("another origin never reaches the host: not from a frame, not as the window's page", async () => {
  if (contentDir) rmSync(contentDir, { recursive: true, force: true });
  contentDir = page("foreign");
  const host = startHost({ display: display.display, profile, contentDir });
  try {
    // A frame of another origin inside the interface, then a page of another origin the
    // main window navigated to: no bridge, no secret, no answer to a call.
    for (const name of ["foreign-frame", "foreign-page"]) {
      const tried = await server.report(name);
      assert.equal(tried.bridge, "undefined", name);
      assert.notEqual(tried.hello.answered, true, JSON.stringify(tried));
      assert.notEqual(tried.call.answered, true, JSON.stringify(tried));
    }
    await sleep(500);
    assert.match(host.output(), /bridge: refused a secret to http:\/\/127\.0\.0\.1:\d+\/foreign/);
    assert.match(host.output(), /bridge: refused a call from http:\/\/127\.0\.0\.1:\d+\/foreign\?as=page/);
  } finally {
    await host.stop();
  }
});

test("local storage survives a restart of the host, and the host restarts itself on request", async () => {
  rmSync(contentDir, { recursive: true, force: true });
  contentDir = page(2);
  const host = startHost({ display: display.display, profile, contentDir });
  try {
    const again = await server.report("main-restart");
    assert.equal(again.value, token);
    // The same process comes back with its window and page after the restart request.
    assert.deepEqual(await server.report("main-restarted", 30000), {
      label: "main",
    });
    assert.deepEqual(await host.waitExit(), { code: 0, signal: null });
  } finally {
    await host.stop();
  }
});

test("reveal in folder answers in bounded time when the desktop has no session bus", async () => {
  const fresh = freshProfile();
  const revealPage = makeContentDir({
    report: server.base,
    run: "reveal",
    downloadDir: join(fresh.home, "saved"),
  });
  grantDownloadFolder(fresh, join(fresh.home, "saved"));
  const host = startHost({
    display: display.display,
    profile: fresh,
    contentDir: revealPage,
    env: {
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(fresh.home, "no-bus")}`,
    },
  });
  try {
    const { existing, missing } = await server.report("reveal", 45000);
    assert.equal(existing.settled, true, "reveal_path never answered");
    // No file manager here either: opening the folder may fail, but it must say so.
    if (!existing.ok) assert.equal(existing.code, "reveal_failed");
    assert.equal(missing.settled, true);
    assert.equal(missing.code, "reveal_failed");
    assert.deepEqual(await host.waitExit(), { code: 0, signal: null });
  } finally {
    await host.stop();
    fresh.remove();
    rmSync(revealPage, { recursive: true, force: true });
  }
});

// Runs inside the interface's page: Traditional Chinese chosen before the interface starts,
// then the sign-in form filled and sent, and the text the user is shown reported back.
const signInScript = (report) => `
localStorage.setItem("locale", "zh-TW");
addEventListener("load", async () => {
  const until = async (find) => {
    for (let i = 0; i < 300; i++) {
      const found = find();
      if (found) return found;
      await new Promise((r) => setTimeout(r, 100));
    }
    return null;
  };
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const email = await until(() => document.querySelector("input[type=email]"));
  type(email, "staff@example.org");
  type(document.querySelector("input[type=password]"), "correct horse battery");
  const send = await until(() => {
    const b = document.querySelector("button[type=submit]");
    return b && !b.disabled && b;
  });
  send.click();
  const alert = await until(() => {
    const a = document.querySelector("[role=alert]");
    return a && a.textContent.trim() && a;
  });
  await fetch(${JSON.stringify(report)} + "/report/sign-in", {
    method: "POST",
    body: JSON.stringify({
      lang: document.documentElement.lang,
      alert: alert ? alert.textContent.trim() : null,
    }),
  });
});`;

test("signing in with the service down shows the network message in the user's language", async () => {
  const fresh = freshProfile();
  const ui = makeInterfaceDir({
    apiBase: await deadAddress(),
    headScript: signInScript(server.base),
  });
  const host = startHost({
    display: display.display,
    profile: fresh,
    contentDir: ui,
  });
  try {
    const shown = await server.report("sign-in", 45000);
    // Under load the last frame reaches the X server a few seconds after the page reports.
    await sleep(3000);
    await screenshot(display.display, join(shots, "sign-in-offline.png"));
    assert.deepEqual(
      shown,
      { lang: "zh-TW", alert: "網路錯誤" },
      host.output(),
    );
  } finally {
    await host.stop();
    fresh.remove();
    rmSync(ui, { recursive: true, force: true });
  }
});

test("start-up failures are reported with their exit status", async () => {
  const empty = mkdtempSync(join(tmpdir(), "pelorin-e2e-empty-"));
  const fresh = freshProfile();
  try {
    const noEntry = startHost({
      display: display.display,
      profile: fresh,
      contentDir: empty,
    });
    assert.equal((await noEntry.waitExit()).code, 101);
    assert.match(
      noEntry.output(),
      /configuration could not be created: the interface has no entry page index\.html/,
    );

    const noDisplay = startHost({ display: "", profile: fresh, contentDir });
    assert.equal((await noDisplay.waitExit()).code, 1);
    assert.match(
      noDisplay.output(),
      /error while running the Pelorin application: cannot open a display/,
    );
  } finally {
    rmSync(empty, { recursive: true, force: true });
    fresh.remove();
  }
});

test("the compiled-in interface shows in the main window", async () => {
  const fresh = freshProfile();
  const host = startHost({ display: display.display, profile: fresh });
  try {
    const colours = await screenshot(
      display.display,
      join(shots, "interface.png"),
    );
    assert.ok(colours > 8, `the interface looks empty (${colours} colours)`);
    assert.equal(host.child.exitCode, null, host.output());
  } finally {
    await host.stop();
    fresh.remove();
  }
});
