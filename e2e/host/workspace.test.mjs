// The real interface in the desktop host against the real service, with the church's template:
// the full deck saved into the chosen download folder, and a slideshow projected on the second
// of two monitors. The interface is driven from inside each window by a script of the test's own
// (there is no automation protocol for the host's web view), which reports to a loopback server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  PASSWORD,
  adminWithBulletin,
  interfaceSuite,
  freshProfile,
  grantDownloadFolder,
  makeInterfaceDir,
  screenshot,
  sleep,
  startDisplay,
  startHost,
  startService,
  startTwoMonitorDisplay,
} from "./driver.mjs";
import { interfaceScript } from "./interface.mjs";

const suite = interfaceSuite();
const { shots } = suite;
const PROJECTOR = "bulletin-slideshow-projector";

// The real service with an account and this Sunday's bulletin, the interface pointed at it and
// driven by the steps, and the host on the display.
async function hostOnService(display, steps, { changes, downloadDir } = {}) {
  const service = await startService();
  const profile = freshProfile();
  const cleanup = [() => service.stop(), () => profile.remove()];
  const stop = async () => {
    for (const step of cleanup.reverse()) await step();
  };
  try {
    const { email, serviceDate } = await adminWithBulletin(service, changes);
    const folder = downloadDir ? join(profile.home, downloadDir) : undefined;
    if (folder) grantDownloadFolder(profile, folder);
    const ui = makeInterfaceDir({
      apiBase: service.base,
      headScript: interfaceScript(
        {
          report: suite.server.base,
          email,
          password: PASSWORD,
          downloadDir: folder,
        },
        steps,
      ),
    });
    cleanup.push(() => rmSync(ui, { recursive: true, force: true }));
    // On these virtual X servers a grab of the screen misses what the web view's accelerated
    // compositor draws (it shows frames long gone); drawing in software keeps screenshots true.
    const host = startHost({
      display,
      profile,
      contentDir: ui,
      env: { WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
    });
    cleanup.push(() => host.stop());
    return { serviceDate, folder, host, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** Pages of the PDF an office suite makes of the file, and the slides the file lists. */
function officePages(path) {
  const dir = mkdtempSync(join(tmpdir(), "pelorin-e2e-office-"));
  try {
    execFileSync(
      "soffice",
      [
        `-env:UserInstallation=file://${dir}/profile`,
        "--headless",
        "--convert-to",
        "pdf",
        "--outdir",
        dir,
        path,
      ],
      { stdio: "ignore", timeout: 180000 },
    );
    const pdf = join(
      dir,
      path
        .split("/")
        .pop()
        .replace(/\.pptx$/, ".pdf"),
    );
    const pages = Number(
      /Pages:\s+(\d+)/.exec(
        execFileSync("pdfinfo", [pdf], { encoding: "utf8" }),
      )?.[1],
    );
    const listing = execFileSync(
      "unzip",
      ["-p", path, "ppt/presentation.xml"],
      { encoding: "utf8" },
    );
    return { pages, slides: (listing.match(/<p:sldId /g) ?? []).length };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("the full deck is saved into the chosen folder, never over an earlier one, opens, and can be shown in its folder; one monitor offers no display choice", async () => {
  const display = await startDisplay();
  const run = await hostOnService(
    display.display,
    {
      main: async (p) => {
        await p.signIn();
        const { heading, displays } = await p.presentMenu(false);
        p.key("Escape");
        await p.until(
          () => !document.querySelector(".slideshow-launcher__menu"),
          "the menu to close",
        );
        const counter = document.querySelector(
          "[data-testid=preview-counter]",
        ).textContent;
        const lines = [];
        for (let i = 0; i < 2; i++) {
          p.button("Download PPT").click();
          (
            await p.until(
              () => p.button("Download full PPT"),
              "the download menu",
            )
          ).click();
          const line = await p.until(() => {
            const shown = document.querySelector(".workspace__success");
            const text = shown?.firstChild?.textContent ?? "";
            return (
              text.startsWith("PPT saved to") &&
              !lines.some((l) => l.text === text) &&
              shown
            );
          }, "the saved notice");
          lines.push({
            text: line.firstChild.textContent,
            reveal: line.querySelector("button")?.textContent ?? null,
          });
        }
        await p.report("downloads", { heading, displays, counter, lines });
      },
    },
    { downloadDir: "Church decks/2026" },
  );
  try {
    const shown = await suite.server.reported("downloads");
    await screenshot(display.display, join(shots, "download-saved.png"));
    assert.deepEqual(
      { heading: shown.heading, displays: shown.displays },
      { heading: null, displays: [] },
    );

    const names = [
      `周报 ${run.serviceDate}.pptx`,
      `周报 ${run.serviceDate} (1).pptx`,
    ];
    assert.deepEqual(readdirSync(run.folder).sort(), [...names].sort());
    assert.deepEqual(
      shown.lines,
      names.map((name) => ({
        text: `PPT saved to ${join(run.folder, name)}`,
        reveal: "Show in folder",
      })),
    );
    const total = Number(shown.counter.split("/")[1]);
    const { pages, slides } = officePages(join(run.folder, names[0]));
    assert.ok(slides > 20, `${slides} slides`);
    assert.equal(
      slides,
      total,
      "nothing is hidden, so the file holds every slide of the preview",
    );
    assert.equal(pages, slides);
  } finally {
    await run.stop();
    display.stop();
  }
});

test("on two monitors the projector covers the second one in full screen, the workspace follows it, and leaving full screen ends the show", async () => {
  const display = await startTwoMonitorDisplay();
  const run = await hostOnService(
    display.display,
    {
      main: async (p) => {
        await p.signIn();
        const { menu, heading, displays } = await p.presentMenu(true);
        const mainMonitor = await p.host("monitor_current", { label: "main" });
        p.button("From the beginning", menu).click();
        await p.report("menu", { heading, displays, mainMonitor });

        const slide = Number(await p.command("follow"));
        await p.until(
          () =>
            document.querySelector(
              `.deck-preview__slide[data-slide="${slide}"]`,
            ),
          `the preview on slide ${slide}`,
          30000,
        );
        await p.report("followed", slide);

        await p.command("leave-fullscreen");
        const left = await p.host("window_set_fullscreen", {
          label: "bulletin-slideshow-projector",
          fullscreen: false,
        });
        const windows = await p.until(
          async () => {
            const list = (await p.host("window_list")).value;
            return !list.includes("bulletin-slideshow-projector") && list;
          },
          "the projector to close",
          20000,
        );
        await p.report("ended", {
          left,
          windows,
          leftovers: await p.leftovers(),
        });
      },
      [PROJECTOR]: async (p) => {
        const stage = await p.until(
          () =>
            document.querySelector(
              "[data-testid=projector-stage] .slide-frame[data-slide-path]",
            ) && document.querySelector("[data-testid=projector-stage]"),
          "the first slide",
        );
        const label = "bulletin-slideshow-projector";
        const state = await p.host("window_state", { label });
        const monitor = await p.host("monitor_current", { label });
        const session = decodeURIComponent(location.hash.split("session=")[1]);
        const record = JSON.parse(
          localStorage.getItem(`bulletin-slideshow:${session}`),
        );
        await p.report("projector", {
          first: stage.dataset.currentSlide,
          state,
          monitor,
          skip: record.skipSlides ?? [],
        });

        // Forward by keys past the hidden section.
        const at = () => Number(stage.dataset.currentSlide);
        const last = Math.max(...(record.skipSlides ?? [1]));
        const visited = [];
        while (at() <= last) {
          const before = at();
          p.key("ArrowRight");
          await p.until(() => at() !== before, "the next slide", 10000);
          visited.push(at());
        }
        await p.report("stepped", visited);
      },
    },
    { changes: { hiddenSections: ["offering"] } },
  );
  try {
    const menu = await suite.server.reported("menu");
    assert.equal(menu.heading, "Project to");
    // The second monitor is offered first: it is not the one holding the workspace.
    assert.deepEqual(menu.displays, [
      { text: "Display 1 1920 × 1080 · main · this screen", checked: false },
      { text: "✓ Display 2 1920 × 1080", checked: true },
    ]);
    assert.equal(menu.mainMonitor.value.name, "DUMMY0");

    const projector = await suite.server.reported("projector");
    await sleep(1500);
    await screenshot(display.display, join(shots, "two-monitors.png"));
    assert.equal(projector.first, "1");
    assert.equal(projector.monitor.value.name, "DUMMY1");
    const { position, size, fullscreen, decorated } = projector.state.value;
    assert.deepEqual(
      { position, size, fullscreen, decorated },
      {
        position: { x: 1920, y: 0 },
        size: { width: 1920, height: 1080 },
        fullscreen: true,
        decorated: false,
      },
    );

    const skipped = projector.skip;
    assert.ok(skipped.length > 0, "the hidden offering gives skipped slides");
    const visited = await suite.server.reported("stepped");
    assert.deepEqual(
      visited.filter((n) => skipped.includes(n)),
      [],
    );
    assert.ok(visited.includes(Math.max(...skipped) + 1));

    suite.server.setCommand(`follow:${visited.at(-1)}`);
    assert.equal(await suite.server.reported("followed"), visited.at(-1));

    suite.server.setCommand("leave-fullscreen");
    const ended = await suite.server.reported("ended", 30000);
    assert.equal(ended.left.ok, true, JSON.stringify(ended.left));
    assert.deepEqual(ended.windows, ["main"]);
    assert.deepEqual(ended.leftovers, { records: [], decks: 0 });
  } finally {
    await run.stop();
    await display.stop();
  }
});
