// The deck preview and the downloads against the real service with the church's template deck.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { test, expect } from "../support/fixtures";
import { commit, openSection, shot } from "./editors/driver";
import { adminWithBulletins, sunday } from "./workspace/driver";

test.beforeEach(() => test.setTimeout(240_000));

const preview = (page: Page) => page.locator(".deck-preview");
const counter = (page: Page) => page.getByTestId("preview-counter");
const editorSection = (page: Page) => page.getByTestId("section-editor");

async function position(page: Page): Promise<[number, number]> {
  const text = (await counter(page).textContent()) ?? "";
  const [current, total] = text.split("/").map((n) => Number(n.trim()));
  return [current, total];
}

async function openPreview(page: Page): Promise<void> {
  await page.goto("/#/bulletin");
  await expect(page.locator(".deck-preview__slide")).toBeVisible({
    timeout: 60_000,
  });
}

test("the preview follows the section list and steps across sections", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { client, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  await client.patch(bulletins[0].id, { hiddenSections: ["birthday"] });
  await openPreview(page);

  // Offering shows its own slides only; stepping on from its last one reaches the next section,
  // the list follows, and the counter counts every step.
  await openSection(page, "offering");
  await expect(preview(page)).toHaveAttribute("data-section", "offering");
  let [at, total] = await position(page);
  const next = page.getByRole("button", { name: "Next slide", exact: true });
  for (;;) {
    await next.click();
    await expect(counter(page)).toHaveText(`${at + 1} / ${total}`);
    at++;
    const section = await preview(page).getAttribute("data-section");
    if (section !== "offering") {
      await expect(editorSection(page)).toHaveAttribute(
        "data-section",
        section!,
      );
      break;
    }
  }
  await page
    .getByRole("button", { name: "Previous slide", exact: true })
    .click();
  await expect(preview(page)).toHaveAttribute("data-section", "offering");
  await expect(counter(page)).toHaveText(`${at - 1} / ${total}`);

  // A hidden section still shows its slides, marked.
  await openSection(page, "birthday");
  await expect(preview(page)).toHaveAttribute("data-section", "birthday");
  await expect(page.getByTestId("preview-hidden-badge")).toHaveText(
    "Hidden · skipped in projection",
  );

  // No holiday chosen: a hint instead of an empty preview.
  await openSection(page, "holiday_celebrations");
  await expect(page.getByTestId("preview-placeholder")).toContainText(
    "No holiday is chosen this week",
  );

  // An edit of the offering amount reaches the preview slide.
  const editor = await openSection(page, "offering");
  await commit(editor.getByLabel("Tithes amount", { exact: true }), "4321.5");
  await expect(page.locator(".deck-preview__slide")).toContainText("4,321.50", {
    timeout: 30_000,
  });
  [at, total] = await position(page);
  expect(at).toBeGreaterThan(1);
  await shot(page, "preview-wide-en");
});

/** Pages of the PDF an office suite makes of the file, and the slides the file lists. */
function officePages(path: string): { pages: number; slides: number } {
  const dir = mkdtempSync(join(tmpdir(), "pelorin-preview-office-"));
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
      { stdio: "ignore", timeout: 180_000 },
    );
    const pdf = join(
      dir,
      path
        .split("/")
        .pop()!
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

async function chooseDownload(page: Page, item: string): Promise<void> {
  await page.getByRole("button", { name: "Download PPT", exact: true }).click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
}

/** Counts the object URLs the page holds, so a test can see that repeated work releases them. */
function countObjectUrls(page: Page) {
  return page.addInitScript(() => {
    const live = new Set<string>();
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (object: Blob | MediaSource) => {
      const url = create(object);
      live.add(url);
      return url;
    };
    URL.revokeObjectURL = (url: string) => {
      live.delete(url);
      revoke(url);
    };
    (window as unknown as { liveObjectUrls: () => number }).liveObjectUrls =
      () => live.size;
  });
}
const liveObjectUrls = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as { liveObjectUrls: () => number }).liveObjectUrls(),
  );

test("repeated rebuilds and custom dialogs give their pictures back", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(
    browser,
    freshService,
    [0],
    countObjectUrls,
  );
  await openPreview(page);
  const editor = await openSection(page, "offering");
  const cycle = async (n: number) => {
    await commit(editor.getByLabel("Tithes amount", { exact: true }), `${n}00`);
    await expect(page.locator(".deck-preview__slide")).toContainText(
      `$${n}00.00`,
      { timeout: 30_000 },
    );
    await chooseDownload(page, "Custom download…");
    const dialog = page.getByRole("dialog", { name: "Custom PPT download" });
    await dialog
      .getByText("Slide 1", { exact: true })
      .hover({ timeout: 60_000 });
    await expect(
      page.locator(
        ".custom-download__hover img, .custom-download__hover .slide-frame",
      ),
    ).not.toHaveCount(0);
    await dialog.getByRole("button", { name: "Cancel", exact: true }).click();
    await expect(dialog).toHaveCount(0);
  };
  await cycle(1);
  const after = await liveObjectUrls(page);
  for (const n of [2, 3, 4]) await cycle(n);
  expect(await liveObjectUrls(page)).toBeLessThanOrEqual(after);
});

test("downloads: the full deck opens in an office suite, the family part can fail, the custom choice needs a slide", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { client, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  await openPreview(page);
  const folder = mkdtempSync(join(tmpdir(), "pelorin-preview-downloads-"));
  try {
    const downloaded = page.waitForEvent("download");
    await chooseDownload(page, "Download full PPT");
    const file = await downloaded;
    expect(file.suggestedFilename()).toBe(`周报 ${sunday()}.pptx`);
    const path = join(folder, file.suggestedFilename());
    await file.saveAs(path);
    await expect(
      page.getByRole("status").filter({ hasText: "PPT download started" }),
    ).toBeVisible();
    const { pages, slides } = officePages(path);
    expect(slides).toBeGreaterThan(20);
    expect(pages).toBe(slides);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }

  // The custom dialog: "Select none" leaves nothing to download.
  await chooseDownload(page, "Custom download…");
  const dialog = page.getByRole("dialog", { name: "Custom PPT download" });
  const confirm = dialog.getByRole("button", {
    name: "Download selected",
    exact: true,
  });
  await expect(confirm).toBeEnabled({ timeout: 60_000 });
  await dialog.getByText("Slide 2", { exact: true }).hover();
  await expect(page.locator(".custom-download__hover")).toBeVisible();
  await shot(page, "preview-custom-dialog");
  await dialog
    .getByRole("button", { name: "Select none", exact: true })
    .click();
  await expect(confirm).toBeDisabled();
  await dialog.getByRole("button", { name: "Cancel", exact: true }).click();
  await expect(dialog).toHaveCount(0);

  // Everything from the family time to the verse of the week hidden: nothing to share.
  // A bulletin without announcements of its own shows the two sample items.
  const announcements = [
    "announcement:template-ann-0",
    "announcement:template-ann-1",
  ];
  await client.patch(bulletins[0].id, {
    hiddenSections: [
      "family_time",
      "offering",
      "birthday",
      "weekly_meetings",
      "staff_meeting",
      "rotation",
      "future_testimony",
      "service_roster",
      "special_reports",
      "theme:thanks",
      "theme:special-offering",
      "theme:celebration",
      "verse_of_week",
      ...announcements,
    ],
  });
  await openPreview(page);
  await chooseDownload(
    page,
    "Download shared part (Family time → Verse of the week)",
  );
  await expect(page.getByRole("alert")).toHaveText(
    "No visible slides between Family time and Verse of the week",
    {
      timeout: 60_000,
    },
  );
});

test("the preview in Traditional Chinese, wide and compact", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(browser, freshService);
  await openPreview(page);
  await page.getByRole("combobox", { name: "Language" }).selectOption("zh-TW");
  const region = page.getByRole("region", { name: "PPT 預覽" });
  await expect(region.getByRole("button", { name: "下一張" })).toBeVisible();
  await expect(
    page.getByRole("button", { name: "下載 PPT", exact: true }),
  ).toBeVisible();
  await shot(page, "preview-wide-zh-TW");

  // Narrow: choosing a section shows its preview in place of the list.
  await page.setViewportSize({ width: 1000, height: 800 });
  await page
    .getByTestId("stepper")
    .locator('[data-section-id="offering"] .stepper__entry')
    .click();
  await expect(page).toHaveURL(/mview=preview/);
  await expect(region).toBeVisible();
  await expect(preview(page)).toHaveAttribute("data-section", "offering");
  await shot(page, "preview-compact-zh-TW");
});
