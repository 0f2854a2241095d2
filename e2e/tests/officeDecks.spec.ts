// A deck made in an office suite, attached to the Sunday message, is drawn in the workspace
// preview as the office suite draws it: its title and body sit where the master places them,
// although the slide itself names no position (the ordinary slide of every office suite).
import { existsSync } from "node:fs";
import { join } from "node:path";
import { repoRoot } from "../support/service";
import { test, expect } from "../support/fixtures";
import {
  freshPage,
  openSection,
  openWorkspace,
  registerAdmin,
  shot,
  signIn,
} from "./editors/driver";

// The office-written decks lie beside the repository, in the shared folder.
const DECK = join(repoRoot, "../shared/decks/office/ShapeCrawler.DevTests_Assets_076-bitcoin.pptx");

test("an office-made deck attached to the message shows its title and body at the master's places", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  test.skip(
    !existsSync(DECK),
    "the office-written decks are not on this machine",
  );
  test.setTimeout(180_000);
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await openWorkspace(page);
  const editor = await openSection(page, "message");
  await editor.getByTestId("message-files-input").setInputFiles(DECK);
  await expect(editor.getByTestId("message-file")).toHaveCount(1, {
    timeout: 60_000,
  });

  const preview = page.locator(".deck-preview__slide");
  const title = preview.locator(".slide-shape", { hasText: "What is Bitcoin" });
  const next = page.getByRole("button", { name: "Next slide" });
  await expect(async () => {
    if (!(await title.isVisible())) await next.click();
    await expect(title).toBeVisible({ timeout: 2_000 });
  }).toPass({ timeout: 90_000 });
  const body = preview.locator(".slide-shape", { hasText: "decentralized" });
  await expect(body).toBeVisible();

  await shot(page, "preview-office-deck");
  // The master's boxes (title at 838200, 365125 EMU, body at 838200, 1825625), in percent of the
  // composed deck's 9144000 × 5143500 slide: appended slides keep their positions as the file states them.
  const slide = (await preview.locator(".slide-frame").boundingBox())!;
  const place = async (shape: typeof title) => {
    const box = (await shape.boundingBox())!;
    return {
      left: ((box.x - slide.x) / slide.width) * 100,
      top: ((box.y - slide.y) / slide.height) * 100,
    };
  };
  const t = await place(title);
  expect(t.left).toBeCloseTo(9.17, 0);
  expect(t.top).toBeCloseTo(7.1, 0);
  const b = await place(body);
  expect(b.left).toBeCloseTo(9.17, 0);
  expect(b.top).toBeCloseTo(35.49, 0);
});
