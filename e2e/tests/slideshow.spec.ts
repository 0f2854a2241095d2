// The slideshow across two pages against the real service with the church's template: the
// projector opened by "Present", navigation over a hidden section, the workspace following,
// and nothing left in storage once the show ends or fails to start.
import type { Page } from "@playwright/test";
import { test, expect } from "../support/fixtures";
import { shot } from "./editors/driver";
import { adminWithBulletins } from "./workspace/driver";

test.beforeEach(() => test.setTimeout(240_000));

const stage = (page: Page) => page.getByTestId("projector-stage");
const mainSlide = (page: Page) => page.locator(".deck-preview__slide");

/** Escape ends the show; a first one may only leave the browser's full screen. The page may
 * close at any moment in between, so a second key is pressed only if it is still open then, and
 * a key that meets the page closing is not a failure. */
async function endShow(projector: Page): Promise<void> {
  const closed = projector.waitForEvent("close");
  await projector.keyboard.press("Escape");
  const ended = await Promise.race([
    closed.then(() => true),
    new Promise<boolean>((done) => setTimeout(() => done(false), 300)),
  ]);
  if (!ended)
    await projector.keyboard.press("Escape").catch((error: unknown) => {
      if (!projector.isClosed()) throw error;
    });
  await closed;
}

async function openWorkspace(page: Page): Promise<void> {
  await page.goto("/#/bulletin");
  await expect(mainSlide(page)).toBeVisible({ timeout: 90_000 });
}

/** Session records in local storage and deck entries in the indexed database. */
function leftovers(page: Page) {
  return page.evaluate(async () => {
    const records = Object.keys(localStorage).filter((k) =>
      k.startsWith("bulletin-slideshow:"),
    );
    const decks = await new Promise<number>((done) => {
      const open = indexedDB.open("pelorin-slideshow", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("pptx");
      open.onsuccess = () => {
        const count = open.result
          .transaction("pptx")
          .objectStore("pptx")
          .count();
        count.onsuccess = () => {
          open.result.close();
          done(count.result);
        };
      };
    });
    return { records, decks };
  });
}

async function present(page: Page, item = "From the beginning") {
  await page.getByRole("button", { name: "Present", exact: true }).click();
  await page.getByRole("menuitem", { name: item }).click();
}

test("Present opens the projector; keys, clicks and the wheel skip a hidden section; the workspace follows; Escape leaves nothing behind", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { client, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  await client.patch(bulletins[0].id, { hiddenSections: ["offering"] });
  await openWorkspace(page);

  const popup = page.waitForEvent("popup");
  await present(page);
  const projector = await popup;
  await expect(stage(projector)).toHaveAttribute("data-current-slide", "1", {
    timeout: 60_000,
  });
  await expect(stage(projector).locator(".slide-view-large")).toBeVisible();

  const sessionId = new URL(projector.url()).hash.split("session=")[1];
  const record = await projector.evaluate(
    (id) =>
      JSON.parse(localStorage.getItem(`bulletin-slideshow:${id}`)!) as {
        skipSlides?: number[];
      },
    decodeURIComponent(sessionId),
  );
  const skipped = record.skipSlides ?? [];
  expect(skipped.length).toBeGreaterThan(0);

  // The gate (no full screen without a gesture in a browser) takes the first key itself.
  const gate = projector.getByRole("button", {
    name: /Click for fullscreen projection/,
  });
  if (await gate.isVisible()) await gate.click();

  // Walking forward from the start by keys never lands on a slide of the hidden section.
  const at = async () =>
    Number(await stage(projector).getAttribute("data-current-slide"));
  const visited: number[] = [];
  while ((await at()) < Math.max(...skipped) + 1) {
    const before = await at();
    await projector.keyboard.press("ArrowRight");
    await expect.poll(at).not.toBe(before);
    visited.push(await at());
  }
  expect(visited.filter((n) => skipped.includes(n))).toEqual([]);
  expect(visited).toContain(Math.min(...skipped) - 1);

  // The main window's preview follows the projector.
  await expect(mainSlide(page)).toHaveAttribute(
    "data-slide",
    String(await at()),
    { timeout: 20_000 },
  );

  // Back over the hidden slides with the left key, a right-click, a click and the wheel.
  const first = Math.min(...skipped) - 1;
  while ((await at()) > first + 0) {
    const before = await at();
    await projector.keyboard.press("ArrowLeft");
    await expect.poll(at).not.toBe(before);
    expect(skipped).not.toContain(await at());
  }
  await stage(projector).click();
  await expect.poll(at).toBe(Math.max(...skipped) + 1);
  await stage(projector).click({ button: "right" });
  await expect.poll(at).toBe(first);
  await projector.mouse.move(400, 300);
  await projector.mouse.wheel(0, 120);
  await expect.poll(at).toBe(Math.max(...skipped) + 1);
  await expect(mainSlide(page)).toHaveAttribute(
    "data-slide",
    String(Math.max(...skipped) + 1),
    { timeout: 20_000 },
  );

  // Escape ends the show (a first one may only leave the browser's full screen).
  await endShow(projector);
  expect(await leftovers(page)).toEqual({ records: [], decks: 0 });

  // The workspace no longer listens: a position sent on the ended show's channel does not move it.
  const shown = await mainSlide(page).getAttribute("data-slide");
  await page.evaluate((id) => {
    const channel = new BroadcastChannel(`bulletin-slideshow-${id}`);
    channel.postMessage({
      type: "sync",
      currentSlide: 2,
      totalSlides: 38,
      from: "projector",
    });
    channel.close();
  }, decodeURIComponent(sessionId));
  await page.waitForTimeout(500);
  expect(await mainSlide(page).getAttribute("data-slide")).toBe(shown);
});

test("an expired record shows the expiry text and is removed", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(browser, freshService);
  await page.goto("/#/bulletin");
  await page.evaluate(() =>
    localStorage.setItem(
      "bulletin-slideshow:old",
      JSON.stringify({
        initialSlide: 1,
        totalSlides: 38,
        createdAt: Date.now() - 21_600_001,
      }),
    ),
  );
  await page.goto("/#/bulletin/slideshow/presenter?session=old");
  await expect(
    page.getByText(
      "Projection session expired. Start again from the bulletin page.",
    ),
  ).toBeVisible();
  expect(
    await page.evaluate(() => localStorage.getItem("bulletin-slideshow:old")),
  ).toBeNull();
});

test("a blocked pop-up shows its text and leaves no record or deck", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(
    browser,
    freshService,
    [0],
    async (p) => {
      await p.addInitScript(() => {
        window.open = () => null;
      });
    },
  );
  await openWorkspace(page);
  await present(page);
  await expect(
    page
      .getByRole("alert")
      .filter({ hasText: "Allow pop-ups to open the projector window." }),
  ).toBeVisible({
    timeout: 60_000,
  });
  expect(await leftovers(page)).toEqual({ records: [], decks: 0 });
});

/** Two screens as the browser's multi-screen details report them; the workspace is on the first. */
function twoScreens(page: Page) {
  return page.addInitScript(() => {
    const screens = [
      {
        label: "Built-in",
        left: 0,
        top: 0,
        availLeft: 0,
        availTop: 0,
        width: 1400,
        height: 900,
        availWidth: 1400,
        availHeight: 860,
        isPrimary: true,
      },
      {
        label: "Hall projector",
        left: 1400,
        top: 0,
        availLeft: 1400,
        availTop: 0,
        width: 1920,
        height: 1080,
        availWidth: 1920,
        availHeight: 1080,
        isPrimary: false,
      },
    ];
    const w = window as unknown as Record<string, unknown>;
    w.getScreenDetails = async () => ({ screens, currentScreen: screens[0] });
    const opened: string[] = [];
    w.openedWith = opened;
    const open = window.open.bind(window);
    window.open = (url, target, features) => {
      opened.push(String(features));
      return open(url, target, features);
    };
  });
}

test("Project to: the other screen is offered first, a choice is remembered, and the projector opens on the chosen screen", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(
    browser,
    freshService,
    [0],
    twoScreens,
  );
  await openWorkspace(page);
  const menu = page.getByRole("menu");
  const display = (name: string) =>
    menu.getByRole("menuitemradio", { name: new RegExp(name) });
  const openMenu = async () => {
    await page.getByRole("button", { name: "Present", exact: true }).click();
    await expect(menu.getByText("Project to", { exact: true })).toBeVisible();
  };

  await openMenu();
  await expect(menu.getByRole("menuitemradio")).toHaveText([
    "Built-in 1400 × 860 · main · this screen",
    "✓ Hall projector 1920 × 1080",
  ]);
  await expect(display("Hall projector")).toHaveAttribute(
    "aria-checked",
    "true",
  );
  await shot(page, "slideshow-project-to");

  // The choice is kept for the next opening of the menu.
  await display("Built-in").click();
  await page.keyboard.press("Escape");
  await expect(menu).toHaveCount(0);
  await openMenu();
  await expect(display("Built-in")).toHaveAttribute("aria-checked", "true");
  expect(
    await page.evaluate(() =>
      localStorage.getItem("bulletin-slideshow-display"),
    ),
  ).toBe("0:0,0:1400x900");

  // Starting opens the projector over the chosen screen's area.
  await display("Hall projector").click();
  const popup = page.waitForEvent("popup");
  await menu.getByRole("menuitem", { name: "From the beginning" }).click();
  const projector = await popup;
  await expect(stage(projector)).toHaveAttribute("data-current-slide", "1", {
    timeout: 60_000,
  });
  expect(
    await page.evaluate(
      () => (window as unknown as { openedWith: string[] }).openedWith,
    ),
  ).toEqual(["popup=yes,width=1920,height=1080,left=1400,top=0"]);
  await endShow(projector);
});

test("the presenter view steers the projector, shows the next slide until the last, and ends the show for every window", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(browser, freshService);
  await openWorkspace(page);
  const popup = page.waitForEvent("popup");
  await present(page);
  const projector = await popup;
  await expect(stage(projector)).toHaveAttribute("data-current-slide", "1", {
    timeout: 60_000,
  });
  const sessionId = new URL(projector.url()).hash.split("session=")[1];

  const presenter = await page.context().newPage();
  await presenter.goto(`/#/bulletin/slideshow/presenter?session=${sessionId}`);
  await expect(
    presenter.getByRole("heading", { name: "Presenter view" }),
  ).toBeVisible();
  const frame = (caption: string) =>
    presenter.locator(".presenter__frame", {
      has: presenter.getByText(caption, { exact: true }),
    });
  await expect(frame("Current slide")).toHaveAttribute("data-slide", "1");
  await expect(frame("Next slide")).toHaveAttribute("data-slide", "2");
  await expect(frame("Current slide").locator(".slide-frame")).toBeVisible({
    timeout: 60_000,
  });
  const counter = presenter.locator(".presenter__controls span");
  await expect(counter).toHaveText(/^1 \/ \d+$/);
  const total = Number((await counter.textContent())!.split("/")[1]);
  const previous = presenter.getByRole("button", { name: "Previous slide" });
  const next = presenter.getByRole("button", { name: "Next slide" });
  await expect(previous).toBeDisabled();
  await shot(presenter, "slideshow-presenter");

  // The presenter's buttons and keys move the projector, and the workspace follows.
  await next.click();
  await expect(stage(projector)).toHaveAttribute("data-current-slide", "2");
  await presenter.keyboard.press("ArrowRight");
  await expect(stage(projector)).toHaveAttribute("data-current-slide", "3");
  await expect(mainSlide(page)).toHaveAttribute("data-slide", "3", {
    timeout: 20_000,
  });
  await expect(counter).toHaveText(`3 / ${total}`);

  // The projector's own keys move the presenter: on the last slide there is no next one.
  await projector.keyboard.press("End");
  await expect(frame("Current slide")).toHaveAttribute(
    "data-slide",
    String(total),
  );
  await expect(frame("Next slide")).toContainText("Last slide");
  await expect(next).toBeDisabled();

  // Exit ends the show everywhere and leaves nothing stored.
  const closed = projector.waitForEvent("close");
  await presenter.getByRole("button", { name: "Exit projection" }).click();
  await closed;
  if (!presenter.isClosed()) await expect(presenter).toHaveURL(/#\/bulletin$/);
  expect(await leftovers(page)).toEqual({ records: [], decks: 0 });
});
