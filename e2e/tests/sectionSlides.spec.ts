// Editing one section's slides against the real service: the editor opens the announcement's
// slide, typed text is saved as the section's package, the workspace preview shows it, another
// window of the same session hears of it, and restoring the template removes the package.
import type { Browser, Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test, expect, type Service } from "../support/fixtures";
import { repoRoot } from "../support/service";
import { sectionAction, shot, stepperRow } from "./editors/driver";
import { adminWithBulletins, api, signedInCall } from "./workspace/driver";

test.beforeEach(() => test.setTimeout(240_000));

const PICTURE = join(repoRoot, "server/assets/pictures/cake.png");

/** A bulletin with one announcement; answers the announcement's section id. */
async function withAnnouncement(
  service: Service,
  admin: string,
  id: string,
  body: string,
) {
  const client = await api(service, admin);
  const login = await fetch(`${service.baseURL}/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: admin, password: "correct horse 42" }),
  });
  const { token } = (await login.json()) as { token: string };
  const put = await fetch(
    `${service.baseURL}/v1/bulletins/${id}/announcements`,
    {
      method: "PUT",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": "application/json",
      },
      body: JSON.stringify({
        announcements: [{ title: "Picnic", body, category: "general" }],
      }),
    },
  );
  expect(put.ok, await put.text()).toBe(true);
  const { announcements } = (await client.read(id)) as {
    announcements: { id: string }[];
  };
  return { client, sectionId: `announcement:${announcements[0].id}` };
}

async function openEditor(page: Page, sectionId: string) {
  // The announcement was written behind the page's back: a reload reads it for certain.
  await page.goto("/#/bulletin");
  await page.reload();
  await expect(stepperRow(page, sectionId)).toBeVisible({ timeout: 60_000 });
  await expect(page.locator(".deck-preview__slide")).toBeVisible({
    timeout: 60_000,
  });
  await sectionAction(page, sectionId, "Edit slides");
  const overlay = page.getByRole("dialog", { name: "Edit section: Picnic" });
  await expect(overlay).toBeVisible();
  await expect(
    overlay.locator(".slide-editor__canvas").getByText("Saturday lunch"),
  ).toBeVisible({ timeout: 60_000 });
  return overlay;
}

/** Signed in as administrator with a bulletin holding one announcement, whose slides are open
 * in the editor. */
async function openAnnouncementEditor(
  browser: Browser,
  service: Service,
  body: string,
) {
  const { admin, bulletins, page } = await adminWithBulletins(browser, service);
  const id = bulletins[0].id;
  const { client, sectionId } = await withAnnouncement(
    service,
    admin,
    id,
    body,
  );
  const overlay = await openEditor(page, sectionId);
  return { page, overlay, client, id, sectionId };
}

/** Types at the end of the announcement's body and saves with Ctrl+S while still typing. */
async function typeAndSave(
  page: Page,
  overlay: ReturnType<Page["getByRole"]>,
  added: string,
) {
  await overlay
    .locator(".slide-editor__canvas")
    .getByText("Saturday lunch")
    .click();
  await page.keyboard.press("End");
  await page.keyboard.type(added);
  const stored = page.waitForResponse(
    (r) =>
      r.request().method() === "PATCH" &&
      /\/v1\/bulletins\/[^/]+$/.test(r.url()),
  );
  await page.keyboard.press("Control+s");
  expect((await stored).ok()).toBe(true);
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Saved");
}

const menu = (overlay: ReturnType<Page["getByRole"]>, name: string) =>
  overlay
    .locator(".slide-editor__menubar")
    .getByRole("button", { name, exact: true });

test("an announcement's slide is edited, saved into the section package and restored", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page, overlay, client, id, sectionId } = await openAnnouncementEditor(
    browser,
    freshService,
    "Saturday lunch\nAmen and AMEN",
  );

  await typeAndSave(page, overlay, " at noon");
  await expect(page.getByText("Section slides saved")).toBeVisible();
  const overrides = (await client.read(id)).sectionPptxOverrides as Record<
    string,
    string
  >;
  expect(overrides[sectionId]).toBeTruthy();

  // Find counts AMEN with Amen unless the case must match.
  await menu(overlay, "Edit").click();
  await overlay.getByRole("menuitem", { name: "Find" }).click();
  const find = overlay.getByRole("dialog", { name: "Find" });
  await find.getByLabel("Find what").fill("Amen");
  await expect(find.getByRole("status")).toHaveText(
    "2 match(es) on this slide",
  );
  await find.getByLabel("Match case").check();
  await expect(find.getByRole("status")).toHaveText(
    "1 match(es) on this slide",
  );
  await find.getByRole("button", { name: "Close" }).click();

  // Undo and redo a new text box.
  const canvas = overlay.locator(".slide-editor__canvas");
  await menu(overlay, "Insert").click();
  await overlay.getByRole("menuitem", { name: "Text box" }).click();
  await expect(canvas.getByText("Click to edit text")).toBeVisible();
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Unsaved");
  await overlay.locator(".slide-editor__header").click();
  await page.keyboard.press("Control+z");
  await expect(canvas.getByText("Click to edit text")).toHaveCount(0);
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Saved");
  await page.keyboard.press("Control+Shift+z");
  await expect(canvas.getByText("Click to edit text")).toBeVisible();
  await overlay.locator(".slide-editor__header").click();
  await page.keyboard.press("Control+z");

  // A duplicated slide dragged to the front takes the focus with it.
  await menu(overlay, "Slide").click();
  await overlay.getByRole("menuitem", { name: "Duplicate slide" }).click();
  const slides = overlay.locator(".slide-editor__slide");
  await expect(slides).toHaveCount(2);
  await expect(overlay.locator(".slide-editor__status")).toContainText("2 / 2");
  await slides.nth(1).dragTo(slides.nth(0));
  await expect(overlay.locator(".slide-editor__status")).toContainText("1 / 2");
  await expect(
    slides.nth(0).locator(".slide-thumbnail-fallback"),
  ).toBeVisible();
  await menu(overlay, "File").click();
  await overlay.getByRole("menuitem", { name: "Discard" }).click();
  await expect(slides).toHaveCount(1);

  await overlay.getByRole("button", { name: "Close" }).click();
  await expect(overlay).toBeHidden();
  await expect(
    page.locator(".deck-preview").getByText("Saturday lunch at noon"),
  ).toBeVisible({ timeout: 60_000 });
  await shot(page, "section-slides-saved");

  // Restoring the template removes the section's package.
  await sectionAction(page, sectionId, "Edit slides");
  await expect(
    overlay
      .locator(".slide-editor__canvas")
      .getByText("Saturday lunch at noon"),
  ).toBeVisible({ timeout: 60_000 });
  const restored = page.waitForResponse(
    (r) =>
      r.request().method() === "PATCH" &&
      /\/v1\/bulletins\/[^/]+$/.test(r.url()),
  );
  await overlay.getByRole("button", { name: "Restore template" }).click();
  expect((await restored).ok()).toBe(true);
  await expect(
    overlay
      .locator(".slide-editor__canvas")
      .getByText("Saturday lunch", { exact: true }),
  ).toBeVisible({
    timeout: 60_000,
  });
  const after = (await client.read(id)).sectionPptxOverrides as Record<
    string,
    string
  >;
  expect(after[sectionId]).toBeUndefined();
});

test("a save from a second window reaches the main window", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { admin, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  const { sectionId } = await withAnnouncement(
    freshService,
    admin,
    bulletins[0].id,
    "Saturday lunch",
  );
  await page.goto("/#/bulletin");
  await expect(page.locator(".deck-preview__slide")).toBeVisible({
    timeout: 60_000,
  });

  const second = await page.context().newPage();
  const overlay = await openEditor(second, sectionId);
  await typeAndSave(second, overlay, " with the choir");
  await expect(page.getByText("Section slides saved")).toBeVisible({
    timeout: 30_000,
  });
  await expect(
    page.locator(".deck-preview").getByText("Saturday lunch with the choir"),
  ).toBeVisible({ timeout: 60_000 });
});

test("the editor's menus, toolbar, selection pane and crop dialog", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page, overlay, sectionId } = await openAnnouncementEditor(
    browser,
    freshService,
    "Saturday lunch",
  );

  const chooser = page.waitForEvent("filechooser");
  await menu(overlay, "Insert").click();
  await overlay.getByRole("menuitem", { name: "Picture" }).click();
  await (await chooser).setFiles(PICTURE);
  await expect(overlay.getByRole("button", { name: "Crop image" })).toBeVisible(
    { timeout: 30_000 },
  );
  await overlay
    .locator(".slide-editor__toolbar")
    .getByRole("button", { name: "Selection pane" })
    .click();
  const pane = overlay.getByRole("complementary", { name: "Selection pane" });
  await pane.getByRole("button", { name: /Saturday lunch/ }).click();
  await expect(
    overlay
      .locator(".slide-editor__toolbar")
      .getByRole("button", { name: "Bold" }),
  ).toBeEnabled();
  await menu(overlay, "Insert").click();
  await shot(page, "slide-editor-insert-menu");
  await page.keyboard.press("Escape");
  await menu(overlay, "Insert").click();
  await overlay
    .locator(".slide-editor__toolbar")
    .getByRole("button", { name: "Shapes" })
    .click();
  await shot(page, "slide-editor-shapes");
  await overlay
    .locator(".slide-editor__toolbar")
    .getByRole("menuitem", { name: "Star" })
    .click();
  await shot(page, "slide-editor-selection-pane");
  await overlay.getByRole("button", { name: "Crop image" }).click();
  const crop = page.getByRole("dialog", { name: "Crop image" });
  await expect(crop.getByRole("button", { name: "Confirm" })).toBeEnabled();
  await shot(page, "slide-editor-crop");
  await crop.getByRole("button", { name: "Confirm" }).click();
  await expect(crop).toBeHidden();
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Unsaved");
});

test("a stretch of a text box is formatted, downloaded as the section's file and saved", async ({
  browser,
  freshService,
}, testInfo) => {
  test.skip(!freshService.real, "needs the real service");
  const { page, overlay, sectionId } = await openAnnouncementEditor(
    browser,
    freshService,
    "Saturday lunch",
  );
  const canvas = overlay.locator(".slide-editor__canvas");
  const toolbar = overlay.locator(".slide-editor__toolbar");
  const weightOf = (text: string) =>
    canvas
      .getByText(text, { exact: true })
      .evaluate((el) => getComputedStyle(el).fontWeight);

  // "lunch" chosen with the keyboard and made bold from the toolbar.
  await canvas.getByText("Saturday lunch").click();
  await page.keyboard.press("End");
  for (let i = 0; i < 5; i++) await page.keyboard.press("Shift+ArrowLeft");
  await toolbar.getByRole("button", { name: "Bold", exact: true }).click();
  await expect(canvas.getByText("lunch", { exact: true })).toBeVisible();
  expect(Number(await weightOf("lunch"))).toBeGreaterThan(600);
  expect(Number(await weightOf("Saturday"))).toBeLessThan(600);
  await expect(
    toolbar.getByRole("button", { name: "Bold", exact: true }),
  ).toHaveAttribute("aria-pressed", "true");

  // "Sat" made italic with Ctrl+I while typing.
  await canvas.getByText("Saturday", { exact: true }).click();
  await page.keyboard.press("Home");
  for (let i = 0; i < 3; i++) await page.keyboard.press("Shift+ArrowRight");
  await page.keyboard.press("Control+i");
  await expect(canvas.getByText("Sat", { exact: true })).toHaveCSS(
    "font-style",
    "italic",
  );
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Unsaved");
  await shot(page, "slide-editor-stretch");

  // Download hands the unsaved edits over under the section's file name.
  const downloading = page.waitForEvent("download");
  await overlay.getByRole("button", { name: "Download", exact: true }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toMatch(
    /^周报-\d{4}-\d{2}-\d{2}-Picnic\.pptx$/,
  );
  await expect(overlay.getByText("PPT download started")).toBeVisible();
  await shot(page, "section-slides-download");
  const file = testInfo.outputPath("section.pptx");
  await download.saveAs(file);
  const slide = execFileSync("unzip", ["-p", file, "ppt/slides/slide*.xml"], {
    encoding: "utf8",
  });
  const runProps = (text: string) =>
    new RegExp(`<a:r>((?:(?!</a:r>).)*)<a:t>${text}</a:t></a:r>`, "s").exec(
      slide,
    )?.[1];
  expect(runProps("Sat")).toContain(' i="1"');
  expect(runProps("lunch")).toContain(' b="1"');
  expect(runProps("urday ")).not.toContain(' b="1"');

  // Undo takes the italic back; the bold stretch is saved.
  await overlay.locator(".slide-editor__header h2").click();
  await page.keyboard.press("Control+z");
  await expect(canvas.getByText("Saturday", { exact: true })).toBeVisible();
  const stored = page.waitForResponse(
    (r) =>
      r.request().method() === "PATCH" &&
      /\/v1\/bulletins\/[^/]+$/.test(r.url()),
  );
  await page.keyboard.press("Control+s");
  expect((await stored).ok()).toBe(true);
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Saved");

  // The Slide menu offers the package's layouts, the slide's own one checked.
  await menu(overlay, "Slide").click();
  await expect(overlay.getByText("Layout of this slide")).toBeVisible();
  await expect(
    overlay.getByRole("menuitemradio", { checked: true }),
  ).toHaveCount(1);
  await shot(page, "slide-editor-layouts");
});

test("an activity slide saved in the panel keeps the new template in the window", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { admin, client, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  await client.patch(bulletins[0].id, { activitySelection: "outing" });
  await page.goto("/#/bulletin");
  await page.reload();
  await expect(page.locator(".deck-preview__slide").first()).toBeVisible({
    timeout: 60_000,
  });
  await stepperRow(page, "activities").locator(".stepper__entry").click();
  const note = page.getByText("Using the saved template for this holiday.");
  await expect(note).toHaveCount(0);

  await sectionAction(page, "activities", "Edit slides");
  const overlay = page.getByRole("dialog", { name: /^Edit section/ });
  const canvas = overlay.locator(".slide-editor__canvas");
  await expect(canvas).toBeVisible({ timeout: 60_000 });
  await menu(overlay, "Insert").click();
  await overlay.getByRole("menuitem", { name: "Text box" }).click();
  await expect(canvas.getByText("Click to edit text")).toBeVisible();
  await overlay.locator(".slide-editor__header").click();
  const assigned = page.waitForResponse(
    (r) =>
      r.request().method() === "PUT" &&
      /\/v1\/bulletins\/holiday-templates\/outing$/.test(r.url()),
  );
  await page.keyboard.press("Control+s");
  expect((await assigned).ok()).toBe(true);
  await expect(overlay.locator(".slide-editor__state")).toHaveText("Saved");
  await overlay.getByRole("button", { name: "Close" }).click();
  await expect(overlay).toBeHidden();

  // The window holds the new template: the note shows, and the next edit starts from it.
  await expect(page.getByText("Section slides saved")).toBeVisible();
  await expect(note).toBeVisible();
  await sectionAction(page, "activities", "Edit slides");
  await expect(canvas.getByText("Click to edit text")).toBeVisible({
    timeout: 60_000,
  });
  const call = await signedInCall(freshService, admin);
  const map = (await call("GET", "/v1/bulletins/holiday-templates")) as {
    templates: Record<string, string>;
  };
  expect(map.templates.outing).toBeTruthy();
});

test("lines, arrows, ovals and slide numbers inserted in the editor are drawn and can be selected", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page, overlay } = await openAnnouncementEditor(
    browser,
    freshService,
    "Saturday lunch",
  );
  const canvas = overlay.locator(".slide-editor__canvas");
  const toolbar = overlay.locator(".slide-editor__toolbar");
  const frame = canvas.locator(".slide-element-frame");
  const insertShape = async (name: string) => {
    await toolbar.getByRole("button", { name: "Shapes" }).click();
    await toolbar.getByRole("menuitem", { name, exact: true }).click();
  };
  /** Clears the selection on the slide's corner, then presses the drawn element: the frame lands on it. */
  const selects = async (
    drawn: ReturnType<Page["locator"]>,
    typing = false,
  ) => {
    const slide = (await canvas.locator(".slide-frame").boundingBox())!;
    await page.mouse.click(slide.x + 4, slide.y + slide.height - 4);
    await expect(frame).toHaveCount(0);
    const box = (await drawn.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    // A shape that holds text opens for typing; leaving the text keeps it selected.
    if (typing) {
      await expect(canvas.getByRole("textbox")).toBeFocused();
      await page.keyboard.press("Escape");
    }
    const f = (await frame.boundingBox())!;
    expect(Math.abs(f.x + f.width / 2 - (box.x + box.width / 2))).toBeLessThan(
      3,
    );
    expect(
      Math.abs(f.y + f.height / 2 - (box.y + box.height / 2)),
    ).toBeLessThan(3);
  };

  // A flat line is drawn with no height of its own: the band that takes its clicks is measured.
  await insertShape("Line");
  const line = canvas
    .locator(".slide-shape:has(.slide-outline-line) .slide-line-hit")
    .last();
  await expect(line).toBeVisible();
  await expect(canvas.locator(".slide-outline-line line")).toHaveAttribute(
    "stroke",
    "#000000",
  );
  expect((await line.boundingBox())!.width).toBeGreaterThan(100);
  await selects(line);

  await insertShape("Arrow line");
  const arrow = canvas.locator(
    ".slide-shape:has(line[marker-end]) .slide-line-hit",
  );
  await expect(arrow).toHaveCount(1);
  await selects(arrow);

  await insertShape("Oval");
  const oval = canvas
    .locator("svg.slide-outline:not(.slide-outline-line)")
    .last();
  await expect(oval.locator("path")).toHaveAttribute("d", /^M0 .* A/);
  await selects(oval, true);

  await menu(overlay, "Insert").click();
  await overlay.getByRole("menuitem", { name: "Slide number" }).click();
  const number = canvas.locator(".slide-shape", { hasText: /^1$/ });
  await expect(number).toBeVisible();
  await selects(number, true);
  await shot(page, "slide-editor-lines-and-number");
});
