// The worship step, the song invitation page and the worship projection against the real
// service, with the video service played by a loopback fake (data interface, images and the
// player's script).
import type { Browser, Page, Request } from "@playwright/test";
import { test, expect, startService, type Service } from "../support/fixtures";
import {
  addUser,
  freshPage,
  openSection,
  registerAdmin,
  shot,
  signIn,
} from "./editors/driver";
import { api, signedInCall, sunday } from "./workspace/driver";
import {
  SONGS,
  startFakeVideoService,
  type FakeVideoService,
} from "../support/fakeVideoService.mjs";

let fake: FakeVideoService;
let service: Service;

test.beforeEach(async () => {
  fake = await startFakeVideoService();
  service = await startService({
    args: (base) => [...fake.args(), "--public-origin", base],
  });
  const player = await fetch(`${service.baseURL}/v1/youtube/player`).catch(
    () => null,
  );
  test.skip(
    !service.real || !player?.ok,
    "needs a service with the worship requests and the player page",
  );
});

test.afterEach(async () => {
  await service?.stop();
  await fake?.close();
});

interface Answer {
  readonly items: { id: string; youtubeVideoId: string }[];
  readonly members?: { id: string; email: string }[];
  readonly inviteUrl?: string;
}
type Call = (method: string, path: string, body?: unknown) => Promise<Answer>;

/** The service's requests as a signed-in user, to set a scene without the screens. */
const callsAs = (email: string): Promise<Call> => signedInCall(service, email);

/** A bulletin of this Sunday whose playlist holds the first `count` songs. */
async function bulletinWithSongs(email: string, count: number) {
  const client = await api(service, email);
  const bulletin = await client.create(sunday(0));
  const call = await callsAs(email);
  const playlist = `/v1/bulletins/${bulletin.id}/worship-playlist`;
  let items: { id: string; youtubeVideoId: string }[] = [];
  for (const song of SONGS.slice(0, count))
    ({ items } = await call("POST", `${playlist}/items`, { url: song.id }));
  return { client, bulletin, call, playlist, items };
}

const step = (page: Page) => page.getByTestId("worship-step");
const cards = (page: Page) => step(page).getByTestId("track-card");

async function addByLink(page: Page, url: string) {
  await step(page)
    .getByRole("button", { name: "Add songs", exact: true })
    .click();
  await page.getByRole("tab", { name: "YouTube" }).click();
  await page.getByLabel("YouTube URL").fill(url);
  await page.getByRole("button", { name: "Confirm", exact: true }).click();
}

test("songs are added by link and by search, reordered, clipped and shared with a song leader", async ({
  browser,
}) => {
  test.setTimeout(150_000);
  const admin = await registerAdmin(service);
  const client = await api(service, admin);
  const bulletin = await client.create(sunday(0));
  addUser(service, "leader@ellenvale.test", "worship_team");
  const page = await freshPage(browser, service.baseURL);
  await signIn(page, admin);
  await page.goto("/#/bulletin");
  await openSection(page, "worship");
  await expect(step(page)).toContainText(
    "No worship playlist for this Sunday yet",
  );

  // By link: the dialog closes and says what happened.
  await addByLink(page, `https://youtu.be/${SONGS[0].id}`);
  await expect(step(page).getByRole("status")).toHaveText("Added 1 track(s)");
  await expect(cards(page)).toHaveCount(1);
  await addByLink(page, SONGS[0].id);
  await expect(step(page).getByRole("status")).toHaveText(
    "Those tracks are already in the list",
  );
  await expect(cards(page)).toHaveCount(1);

  // By search: a listed video cannot be added twice.
  await step(page)
    .getByRole("button", { name: "Add songs", exact: true })
    .click();
  await page.getByLabel("Search YouTube by song title or artist…").fill("hymn");
  await page.getByRole("button", { name: "Search", exact: true }).click();
  const results = page.getByTestId("search-results").getByTestId("song-card");
  await expect(results).toHaveCount(SONGS.length);
  await expect(
    results.first().getByRole("button", { name: "Added" }),
  ).toBeDisabled();
  await results.nth(1).getByRole("button", { name: "Add to setlist" }).click();
  await expect(cards(page)).toHaveCount(2);
  await step(page)
    .getByRole("button", { name: "Add songs", exact: true })
    .click();
  await page.getByLabel("Search YouTube by song title or artist…").fill("hymn");
  await page.getByRole("button", { name: "Search", exact: true }).click();
  await results.nth(2).getByRole("button", { name: "Add to setlist" }).click();
  await expect(cards(page)).toHaveCount(3);
  await shot(page, "worship-step-en");

  // Dragging the first song below the last sends every id in the new order.
  const order = page.waitForRequest(
    (r) =>
      r.method() === "PUT" && r.url().endsWith("/worship-playlist/items/order"),
  );
  const rows = step(page).locator(".track-list__row");
  const from = (await rows
    .nth(0)
    .locator(".track-card__number")
    .boundingBox())!;
  const to = (await rows.nth(2).boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, to.y + to.height - 2, {
    steps: 8,
  });
  await page.mouse.up();
  const sent = (await order).postDataJSON() as { itemIds: string[] };
  expect(sent.itemIds).toHaveLength(3);
  const call = await callsAs(admin);
  await expect
    .poll(async () =>
      (
        await call("GET", `/v1/bulletins/${bulletin.id}/worship-playlist`)
      ).items.map((i) => i.youtubeVideoId),
    )
    .toEqual([SONGS[1].id, SONGS[2].id, SONGS[0].id]);

  // The clip editor saves a change and sends nothing for an unchanged save.
  const writes: Request[] = [];
  page.on(
    "request",
    (r) =>
      r.method() === "PATCH" &&
      r.url().includes("/worship-playlist/items/") &&
      writes.push(r),
  );
  await cards(page).first().getByRole("button", { name: "More" }).click();
  await page.getByRole("menuitem", { name: "Add clips" }).click();
  const rowsBox = page.getByTestId("clip-rows");
  await expect(rowsBox).toContainText("Video length 4:00");
  const end = rowsBox
    .getByTestId("clip-row")
    .first()
    .getByRole("group", { name: "End" });
  // As a person does: into the list, pick, and away (leaving it saves).
  await end.getByLabel("minutes").focus();
  await end.getByLabel("minutes").selectOption("1");
  await end.getByLabel("minutes").blur();
  await expect.poll(() => writes.length).toBe(1);
  expect(writes[0].postDataJSON()).toEqual({
    playClips: [{ startSec: 0, endSec: 60, label: null }],
  });
  await shot(page, "worship-clip-editor-en");
  await end.getByLabel("seconds").focus();
  await end.getByLabel("seconds").blur();
  await page.waitForTimeout(500);
  expect(writes).toHaveLength(1);
  await page.keyboard.press("Escape");

  // Inviting the song leader gives a link that works without signing in.
  await step(page)
    .getByRole("button", { name: "Invite worship team member" })
    .click();
  const combo = page.getByRole("combobox", {
    name: "Pick worship team members",
  });
  await combo.fill("leader");
  await combo.press("ArrowDown");
  await combo.press("Enter");
  await page.getByRole("button", { name: "Send invite email" }).click();
  const invite = page.getByRole("dialog", { name: "Invite worship team" });
  const link = await invite
    .getByTestId("invite-link")
    .getByRole("textbox")
    .inputValue();
  expect(link).toContain("/invite/worship-songs?invite=");
  await shot(page, "worship-invite-dialog-en");
  await invite.getByRole("button", { name: "Close", exact: true }).click();

  const invitee = await page.context().newPage();
  const requests: Request[] = [];
  invitee.on("request", (r) => r.url().includes("/v1/") && requests.push(r));
  await invitee.goto(link);
  await expect(
    invitee.getByRole("heading", { name: "Tracks (3)" }),
  ).toBeVisible();
  await expect(
    invitee.getByText(
      "Drag to reorder. You can also remove tracks or edit play clips.",
    ),
  ).toBeVisible();
  await invitee
    .getByLabel("YouTube URL")
    .fill(`https://www.youtube.com/watch?v=${SONGS[3].id}`);
  await invitee.getByRole("button", { name: "Confirm", exact: true }).click();
  await expect(
    invitee.getByRole("heading", { name: "Tracks (4)" }),
  ).toBeVisible();
  await shot(invitee, "worship-invite-en");
  // The page acts by its token alone, although the browser holds a staff session.
  const own = requests.filter((r) => r.url().includes("/v1/playlists/invite/"));
  expect(own.length).toBeGreaterThan(0);
  for (const r of own)
    expect(await r.headerValue("authorization"), r.url()).toBeNull();
  // The workspace hears of it.
  await expect(cards(page)).toHaveCount(4);

  await invitee.goto("/invite/worship-songs?invite=not-a-token");
  await expect(invitee.getByRole("alert")).toHaveText(
    "Invite link is invalid or expired",
  );
  await expect(invitee.getByLabel("YouTube URL")).toHaveCount(0);
});

test("coming back from the video service’s sign-in opens the import tab and tidies the address", async ({
  browser,
}) => {
  const admin = await registerAdmin(service);
  const client = await api(service, admin);
  const bulletin = await client.create(sunday(0));
  const page = await freshPage(browser, service.baseURL);
  await signIn(page, admin);
  await page.goto(
    `/#/bulletin?id=${bulletin.id}&youtube_oauth=error&worship_youtube=1&reason=not_configured`,
  );
  await expect(page.getByRole("dialog", { name: "Add songs" })).toBeVisible();
  await expect(page.getByRole("tab", { name: "YouTube" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(page.getByRole("dialog")).toContainText(
    "YouTube OAuth is not configured on the server",
  );
  expect(page.url()).not.toMatch(/youtube_oauth|worship_youtube|reason/);
  expect(page.url()).toContain(`id=${bulletin.id}`);
});

async function projectionFor(
  browser: Browser,
  mode: string,
  lyrics: boolean,
  firstClips?: unknown[],
) {
  const admin = await registerAdmin(service);
  const scene = await bulletinWithSongs(admin, 3);
  if (firstClips)
    await scene.call("PATCH", `${scene.playlist}/items/${scene.items[0].id}`, {
      playClips: firstClips,
    });
  await scene.client.patch(scene.bulletin.id, {
    worshipPresentationMode: lyrics ? "ppt_youtube" : mode,
  });
  const page = await freshPage(browser, service.baseURL);
  await signIn(page, admin);
  await page.goto("/#/bulletin");
  await openSection(page, "worship");
  await expect(cards(page)).toHaveCount(3);
  if (lyrics) {
    await step(page)
      .getByTestId("lyrics-file")
      .setInputFiles(
        `${process.cwd()}/../ui/presentation/fixtures/pptxgenjs.pptx`,
      );
    await expect(step(page).getByRole("status")).toHaveText(
      "Lyrics PPT uploaded",
    );
    await scene.client.patch(scene.bulletin.id, {
      worshipPresentationMode: mode,
    });
    await page.reload();
    await openSection(page, "worship");
  }
  return { page, ...scene };
}

for (const [mode, lyrics, tabs, first] of [
  ["youtube", false, ["Video fullscreen"], "youtube"],
  ["youtube", true, ["Video fullscreen", "Lyrics PPT"], "youtube"],
  ["ppt_youtube", true, ["Video fullscreen", "Lyrics PPT"], "ppt"],
] as const) {
  test(`worship projection in ${mode}${lyrics ? " with lyrics" : ""}`, async ({
    browser,
  }) => {
    test.setTimeout(120_000);
    const { page, client, bulletin } = await projectionFor(
      browser,
      mode,
      lyrics,
    );
    await page.getByRole("button", { name: "Tap to play playlist" }).click();
    const view = page.getByTestId("worship-view");
    await expect(view).toHaveAttribute("data-mode", first);
    await expect(view.getByRole("tab")).toHaveText([...tabs]);
    const player = view.getByTestId("video-player");
    await expect(player).toHaveAttribute("data-playing", "true");
    if (first === "ppt")
      await expect(view.getByTestId("music-panel")).toHaveClass(
        "offscreen-player",
      );
    await shot(page, `worship-projection-${mode}${lyrics ? "-lyrics" : ""}-en`);
    if (mode === "youtube" && !lyrics) {
      await view
        .getByRole("button", { name: "Close video, back to slides" })
        .first()
        .click();
      await expect(view).toHaveCount(0);
      // Lyrics slides only: no play button, and the slide says the lyrics are missing.
      await client.patch(bulletin.id, { worshipPresentationMode: "ppt" });
      await page.reload();
      await openSection(page, "worship");
      const slot = page.getByTestId("worship-slot");
      await expect(slot).toHaveText("Not uploaded yet");
      await expect(slot.getByRole("button")).toHaveCount(0);
      return;
    }
    // Switching between video and lyrics keeps the one player and its song.
    const frame = await view.locator("iframe").elementHandle();
    await view
      .getByRole("tab", {
        name: first === "ppt" ? "Video fullscreen" : "Lyrics PPT",
      })
      .click();
    await expect(player).toHaveAttribute("data-playing", "true");
    expect(await frame!.evaluate((f) => f.isConnected)).toBe(true);
    await expect(view.locator("iframe")).toHaveCount(1);
  });
}

test("the player moves on at a clip’s end once and keeps playing through an early pause", async ({
  browser,
}) => {
  test.setTimeout(120_000);
  // A two-second clip on the first song.
  const { page } = await projectionFor(browser, "youtube", false, [
    { startSec: 0, endSec: 2, label: "Verse" },
  ]);
  await page.getByRole("button", { name: "Tap to play playlist" }).click();
  const player = page.getByTestId("worship-view").getByTestId("video-player");
  await expect(player).toHaveAttribute("data-index", "0");
  // The stand-in reports a stray pause as each song is put in, as the real player does: the
  // queue goes on playing, reaches the two-second clip's end and moves on exactly once.
  await page.waitForTimeout(300);
  await expect(player).toHaveAttribute("data-playing", "true");
  await expect(player).toHaveAttribute("data-index", "1", { timeout: 8000 });
  await page.waitForTimeout(2500);
  await expect(player).toHaveAttribute("data-index", "1");
});

test("the worship screens in Traditional Chinese", async ({ browser }) => {
  test.setTimeout(120_000);
  const admin = await registerAdmin(service);
  addUser(service, "leader@ellenvale.test", "worship_team");
  const { call, playlist, items } = await bulletinWithSongs(admin, 2);
  await call("PATCH", `${playlist}/items/${items[0].id}`, {
    playClips: [{ startSec: 0, endSec: 60, label: "主歌" }],
  });
  const { members } = await call("GET", "/v1/bulletins/worship-team-members");
  const { inviteUrl } = await call("POST", `${playlist}/invite`, {
    userIds: [members![0].id],
  });
  const page = await freshPage(browser, service.baseURL);
  await signIn(page, admin);
  await page.evaluate(() => localStorage.setItem("locale", "zh-TW"));
  await page.goto("/#/bulletin");
  await page.reload();
  await openSection(page, "worship");
  await expect(cards(page)).toHaveCount(2);
  await shot(page, "worship-step-zh-TW");

  await cards(page).first().locator(".track-menu button").first().click();
  await page.getByRole("menuitem").first().click();
  await expect(page.getByTestId("clip-rows")).toContainText("4:00");
  await shot(page, "worship-clip-editor-zh-TW");
  await page.keyboard.press("Escape");

  await page.locator(".worship-slot__play").click();
  await expect(page.getByTestId("video-player")).toHaveAttribute(
    "data-playing",
    "true",
  );
  await shot(page, "worship-projection-zh-TW");
  await page.keyboard.press("Escape");

  const invitee = await page.context().newPage();
  await invitee.goto(inviteUrl!);
  await expect(invitee.getByTestId("track-card")).toHaveCount(2);
  await shot(invitee, "worship-invite-zh-TW");
});

test("without a video-service key a song is added by its link, and search says it needs a key", async ({
  browser,
  freshService,
}) => {
  // A fresh install: the service starts without any video-service settings.
  const admin = await registerAdmin(freshService);
  await (await api(freshService, admin)).create(sunday(0));
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await page.goto("/#/bulletin");
  await openSection(page, "worship");

  await step(page).getByRole("button", { name: "Add songs", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Add songs" });
  await dialog.getByLabel("Search YouTube by song title or artist…").fill("grace");
  await dialog.getByRole("button", { name: "Search", exact: true }).click();
  await expect(dialog.getByRole("alert")).toContainText("Searching needs a YouTube API key");

  // A failed addition shows inside the dialog, not behind its backdrop.
  await dialog.getByRole("tab", { name: "YouTube" }).click();
  await dialog.getByLabel("YouTube URL").fill("https://vimeo.com/12345");
  await dialog.getByRole("button", { name: "Confirm", exact: true }).click();
  await expect(dialog.getByRole("alert").filter({ hasText: "Unrecognized YouTube URL" })).toBeVisible();
  await shot(page, "worship-add-error-in-dialog");

  await dialog.getByLabel("YouTube URL").fill(`https://youtu.be/${SONGS[0].id}`);
  await dialog.getByRole("button", { name: "Confirm", exact: true }).click();
  await expect(dialog).toHaveCount(0);
  await expect(step(page).getByRole("status")).toHaveText("Added 1 track(s)");
  await expect(cards(page)).toHaveCount(1);
  await expect(cards(page).first()).toContainText(SONGS[0].id);
});
