// The worship playlist played in the desktop host against the real service, with the video
// service played by a loopback fake. The video service judges an embedding page by its referrer,
// which a page of the host's own origin cannot give, so the interface frames the service's player
// page and drives it by window messages: here that page has to load inside the host's origin, take
// and send messages across it, and ask for the video with the service's address as referrer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import {
  PASSWORD,
  adminWithBulletin,
  interfaceSuite,
  freshProfile,
  makeInterfaceDir,
  repoRoot,
  screenshot,
  startDisplay,
  startHost,
  startService,
} from "./driver.mjs";
import { interfaceScript } from "./interface.mjs";
import { SONGS, startFakeVideoService } from "../support/fakeVideoService.mjs";

const suite = interfaceSuite();
const { shots } = suite;
const LYRICS = join(repoRoot, "ui/presentation/fixtures/pptxgenjs.pptx");

// Steps in the main window. Every message the player page sends is noted from the start, so the
// test can tell a page that never answered from one that answered and was not listened to.
const steps = {
  main: async (p) => {
    const heard = [];
    addEventListener("message", (event) => {
      if (event.data?.source === "pelorin-player")
        heard.push({ origin: event.origin, ...event.data });
    });
    const summary = () => ({
      origins: [...new Set(heard.map((m) => m.origin))],
      types: [...new Set(heard.map((m) => m.type))],
    });
    await p.signIn();
    document
      .querySelector(
        "[data-testid=stepper] [data-section-id=worship] .stepper__entry",
      )
      .click();
    const cards = await p.until(() => {
      const found = document.querySelectorAll(
        "[data-testid=worship-step] [data-testid=track-card]",
      );
      return found.length === 3 && found;
    }, "the playlist's three songs");
    const play = await p.until(
      () => document.querySelector(".worship-slot__play"),
      "the play button on the worship slide",
      30000,
    );
    await p.report("step", {
      cards: [...cards].map((c) => c.textContent),
    });
    await p.command("play");

    play.click();
    const view = await p.until(
      () => document.querySelector("[data-testid=worship-view]"),
      "the worship view",
    );
    const player = view.querySelector("[data-testid=video-player]");
    // The first song is a two-second clip: its end, as the framed page reports the time, moves
    // the queue on to the second song.
    await p.until(
      () => player.dataset.index === "1",
      "the second song after the clip's end",
      20000,
    );
    const frame = view.querySelector("iframe");
    await p.report("advanced", {
      src: frame.src,
      mode: view.dataset.mode,
      playing: player.dataset.playing,
      ...summary(),
    });
    await p.command("lyrics");

    p.button("Lyrics PPT", view).click();
    const tools = () =>
      view.querySelector(".worship-view__tools")?.textContent ?? "";
    await p
      .until(
        () => view.dataset.mode === "ppt" && tools().includes("1 / "),
        "the first lyrics slide",
        20000,
      )
      .catch((error) => {
        throw new Error(`${error.message}: ${view.textContent}`);
      });
    const times = () =>
      heard.filter((m) => m.type === "time").map((m) => m.currentTime);
    const before = times().length;
    await p.until(
      () => times().length > before + 4,
      "the music's time going on",
      10000,
    );
    const after = times().slice(before);
    await p.report("switched", {
      index: player.dataset.index,
      playing: player.dataset.playing,
      sameFrame: frame.isConnected && view.querySelectorAll("iframe").length,
      advancing: after.at(-1) > after[0],
      stateAfter: heard
        .slice(heard.findIndex((m) => m.currentTime === after[0]))
        .filter((m) => m.type === "state")
        .map((m) => m.state),
    });
  },
};

test("the worship playlist plays through the service's player page in the host: a clip's end moves to the next song, and the music goes on over the lyrics", async () => {
  const [display, fake] = await Promise.all([
    startDisplay(),
    startFakeVideoService(),
  ]);
  const profile = freshProfile();
  // The programs end together, then the display and the folders go.
  const programs = [() => fake.close()];
  const leftovers = [() => display.stop(), () => profile.remove()];
  try {
    const service = await startService({ args: fake.args() });
    programs.push(() => service.stop());
    const { email, bulletinId, call } = await adminWithBulletin(service);
    const playlist = `/v1/bulletins/${bulletinId}/worship-playlist`;
    let items = [];
    for (const song of SONGS.slice(0, 3))
      ({ items } = await call(`${playlist}/items`, { url: song.id }));
    await call(
      `${playlist}/items/${items[0].id}`,
      { playClips: [{ startSec: 0, endSec: 2, label: "Verse" }] },
      "PATCH",
    );
    const form = new FormData();
    form.append("file", new Blob([readFileSync(LYRICS)]), "lyrics.pptx");
    const { blobId } = await call("/v1/uploads", form);
    await call(
      `/v1/bulletins/${bulletinId}`,
      { worshipPresentationMode: "youtube", worshipLyricsPptxBlobId: blobId },
      "PATCH",
    );

    const ui = makeInterfaceDir({
      apiBase: service.base,
      headScript: interfaceScript(
        { report: suite.server.base, email, password: PASSWORD },
        steps,
      ),
    });
    leftovers.push(() => rmSync(ui, { recursive: true, force: true }));
    const host = startHost({
      display: display.display,
      profile,
      contentDir: ui,
      // Screen grabs here miss what the accelerated compositor draws.
      env: { WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
    });
    programs.push(() => host.stop());

    const step = await suite.server.reported("step");
    assert.deepEqual(
      step.cards.map((text) => SONGS.findIndex((s) => text.includes(s.title))),
      [0, 1, 2],
    );
    await screenshot(display.display, join(shots, "worship-step-host.png"));
    suite.server.setCommand("play");

    const advanced = await suite.server.reported("advanced");
    assert.equal(advanced.src, `${service.base}/v1/youtube/player`);
    assert.deepEqual(
      { mode: advanced.mode, playing: advanced.playing },
      { mode: "youtube", playing: "true" },
    );
    assert.deepEqual(advanced.origins, [service.base]);
    for (const type of ["ready", "loaded", "state", "time"])
      assert.ok(advanced.types.includes(type), `${type} in ${advanced.types}`);
    await screenshot(display.display, join(shots, "worship-video-host.png"));
    suite.server.setCommand("lyrics");

    const switched = await suite.server.reported("switched");
    await screenshot(display.display, join(shots, "worship-lyrics-host.png"));
    assert.deepEqual(switched, {
      index: "1",
      playing: "true",
      sameFrame: 1,
      advancing: true,
      stateAfter: [],
    });
    // One request per song for the video itself, each with the service's address as referrer:
    // the second song is not asked for again when the view changes to the lyrics.
    assert.deepEqual(fake.embeds, [
      { videoId: SONGS[0].id, referer: `${service.base}/` },
      { videoId: SONGS[1].id, referer: `${service.base}/` },
    ]);
  } finally {
    await Promise.all(programs.map((stop) => stop()));
    for (const step of leftovers) await step();
  }
});
