// Holiday templates and the service rotation against the real service, whose drive client
// talks to our fake shared drive on loopback (server/rotation/testdata/fake_drive.py, its
// rotation spreadsheet covering the weeks around today).
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { test, expect, startService, type Service } from "../support/fixtures";
import { repoRoot } from "../support/service";
import { PASSWORD, openSection, shot } from "./editors/driver";
import { freshPage, registerAdmin, signIn, sunday } from "./workspace/driver";

test.beforeEach(() => test.setTimeout(300_000));

interface Drive {
  base: string;
  keyFile: string;
  stop(): void;
}

async function startFakeDrive(folder: string): Promise<Drive> {
  const keyFile = join(folder, "drive-key.json");
  const portFile = join(folder, "drive-port");
  const child: ChildProcess = spawn(
    "python3",
    [join(repoRoot, "server/rotation/testdata/fake_drive.py"), "--key-file", keyFile, "--port-file", portFile, "--around-today"],
    { stdio: "ignore" },
  );
  // Making the service account's RSA key takes a while on a busy machine.
  const deadline = Date.now() + 120_000;
  while (!existsSync(portFile)) {
    if (Date.now() > deadline || child.exitCode !== null) throw new Error("the fake drive did not start");
    await new Promise((r) => setTimeout(r, 200));
  }
  return { base: `http://127.0.0.1:${readFileSync(portFile, "utf8").trim()}`, keyFile, stop: () => child.kill() };
}

let folder: string;
let drive: Drive;
let service: Service;
let admin: string;

test.beforeAll(async () => {
  test.setTimeout(300_000);
  folder = mkdtempSync(join(tmpdir(), "pelorin-drive-"));
  drive = await startFakeDrive(folder);
  // The scenarios sign the same account in once per window, more often than the sign-in limit
  // allows a person in a minute; the limiter has scenarios of its own.
  service = await startService({
    args: [
      "--drive-key-file",
      drive.keyFile,
      "--drive-api-base",
      drive.base,
      "--rate-limit-email",
      "1000",
      "--rate-limit-address",
      "1000",
    ],
  });
  if (service.real) admin = await registerAdmin(service);
});

async function signedIn(browser: import("@playwright/test").Browser): Promise<Page> {
  const page = await freshPage(browser, service.baseURL);
  await signIn(page, admin);
  return page;
}

test.afterAll(async () => {
  await service?.stop();
  drive?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const preview = (page: Page) => page.locator(".deck-preview");
const holidaySelect = (page: Page) => page.getByTestId("holiday-select");

/** A one-slide presentation the service itself serves (the built-in Easter slide). */
async function builtInSlide(token: string, name: string): Promise<string> {
  const answer = await fetch(`${service.baseURL}/v1/bulletins/template/theme/easter`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(answer.ok).toBe(true);
  const path = join(folder, name);
  writeFileSync(path, Buffer.from(await answer.arrayBuffer()));
  return path;
}

async function tokenFor(email: string): Promise<string> {
  const answer = await fetch(`${service.baseURL}/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  return ((await answer.json()) as { token: string }).token;
}

test("a holiday template is added, chosen, replaced, restored and downloaded", async ({ browser }) => {
  test.skip(!service.real, "needs the real service");
  const page = await signedIn(browser);
  const token = await tokenFor(admin);
  await page.goto("/#/bulletin");
  const editor = await openSection(page, "holiday_celebrations");
  await shot(page, "theme-options-idle");
  const file = await builtInSlide(token, "lantern.pptx");

  // Adding: a name and a file; the new option becomes this week's choice and its slide shows.
  await editor.getByRole("button", { name: "+ Add template", exact: true }).click();
  const add = editor.getByRole("button", { name: "Add", exact: true });
  await expect(add).toBeDisabled();
  await editor.getByLabel("Name", { exact: true }).fill("Lantern Festival");
  await editor.getByLabel("Template PPT (.pptx)").setInputFiles(file);
  await shot(page, "theme-options-adding");
  await add.click();
  await expect(holidaySelect(page).locator("option:checked")).toHaveText("Lantern Festival", { timeout: 60_000 });
  await expect(preview(page)).toHaveAttribute("data-section", "holiday_celebrations", { timeout: 60_000 });
  await expect(page.locator(".deck-preview__slide").first()).toBeVisible({ timeout: 60_000 });

  // Managing: the option starts as the original; a replacement makes it edited.
  await editor.getByRole("button", { name: "Edit templates", exact: true }).click();
  await expect(editor.getByTestId("theme-option-pick").locator("option:checked")).toHaveText("Lantern Festival");
  await expect(editor.getByText("Using the original version.")).toBeVisible();
  await expect(editor.getByRole("button", { name: "Restore original" })).toHaveCount(0);
  await editor.getByTestId("theme-option-replace-file").setInputFiles(await builtInSlide(token, "lantern-2.pptx"));
  await expect(
    editor.getByText("“Lantern Festival” updated. Every week that picks it will use the new version."),
  ).toBeVisible({ timeout: 60_000 });
  // The same bytes are the same stored file, so the edited entry equals the original here;
  // an edited built-in template shows the restore path instead.
  await editor.getByTestId("theme-option-pick").selectOption("christmas");
  await editor.getByTestId("theme-option-replace-file").setInputFiles(file);
  await expect(editor.getByText("Using an edited version.")).toBeVisible({ timeout: 60_000 });
  await shot(page, "theme-options-managing");
  let asked = "";
  page.once("dialog", (dialog) => {
    asked = dialog.message();
    void dialog.accept();
  });
  await editor.getByRole("button", { name: "Restore original", exact: true }).click();
  await expect(editor.getByText("“Christmas” restored to the original.")).toBeVisible({ timeout: 60_000 });
  expect(asked).toBe("Restore “Christmas” to the original? The edited version will be discarded.");
  await expect(editor.getByText("Using the original version.")).toBeVisible();

  // Download: the template in use, named after the choice.
  await editor.getByTestId("theme-option-pick").selectOption({ label: "Lantern Festival" });
  const download = page.waitForEvent("download");
  await editor.getByRole("button", { name: "Download", exact: true }).click();
  expect((await download).suggestedFilename()).toBe("Lantern Festival.pptx");
  await page.context().close();
});

test("the drive chooser picks the rotation spreadsheet and fills the roster", async ({ browser }) => {
  test.skip(!service.real, "needs the real service");
  // The coming Sunday's bulletin, which the workspace opens (and creates) by itself.
  const date = sunday(0);
  const page = await signedIn(browser);
  await page.goto("/#/bulletin");
  const editor = await openSection(page, "service_roster");
  const panel = editor.getByTestId("drive-panel");
  await expect(panel).toContainText("No rotation spreadsheet selected yet");
  await expect(panel).toContainText("rotation-sync@pelorin-test.iam.example");

  // The dialog starts at the root, opens folders by their button, goes back by the trail,
  // and only spreadsheets can be selected.
  await panel.getByRole("button", { name: "Pick from Drive", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Choose service rotation file" });
  await expect(dialog.getByText("Church office")).toBeVisible();
  await expect(dialog.getByRole("button", { name: /Notes\.txt/ })).toBeDisabled();
  await dialog.locator("li", { hasText: "Church office" }).getByRole("button", { name: "Open", exact: true }).click();
  await dialog.locator("li", { hasText: "Archive" }).getByRole("button", { name: "Open", exact: true }).click();
  await expect(dialog.getByText("This folder is empty.")).toBeVisible();
  await dialog.getByRole("button", { name: "Church office", exact: true }).click();
  await expect(dialog.getByRole("button", { name: /Welcome\.pptx/ })).toBeDisabled();
  const confirm = dialog.getByRole("button", { name: "Use this file and sync", exact: true });
  await expect(confirm).toBeDisabled();
  await dialog.getByRole("button", { name: /Rotation 2026\.xlsx/ }).click();
  await shot(page, "drive-dialog");
  await confirm.click();
  await expect(dialog).toHaveCount(0, { timeout: 60_000 });
  await expect(page.getByText("Rotation file updated and synced")).toBeVisible();
  await expect(panel).toContainText("Rotation Rotation 2026.xlsx");

  // The roster of the open bulletin now holds next Sunday's names from the spreadsheet, and the
  // roster slide shows them.
  const schedule = (await (
    await fetch(`${service.baseURL}/v1/bulletins/service-rotation/schedule`, {
      headers: { Authorization: `Bearer ${await tokenFor(admin)}` },
    })
  ).json()) as { schedules: { weeks: { date: string; chair: string }[] }[] };
  const weeks = schedule.schedules.flatMap((s) => s.weeks);
  const next = weeks[weeks.findIndex((w) => w.date === date) + 1];
  expect(next).toBeTruthy();
  await expect(editor.getByTestId("serviceRosterChair").locator("input").first()).toHaveValue(
    next!.chair.replace(/(弟兄|姊妹)$/, ""),
  );
  await expect(preview(page)).toHaveAttribute("data-section", "service_roster", { timeout: 60_000 });
  await expect(page.locator(".deck-preview__slide")).toContainText(next!.chair.replace(/(弟兄|姊妹)$/, ""), {
    timeout: 60_000,
  });
  await shot(page, "drive-panel-synced");
  await page.context().close();
});

test("a roster correction stays in every window, and the fields the schedule fills are marked", async ({
  browser,
}) => {
  test.skip(!service.real, "needs the real service");
  // Runs after the chooser scenario: the rotation spreadsheet is chosen and fills the roster.
  const first = await signedIn(browser);
  await first.goto("/#/bulletin");
  const editor = await openSection(first, "service_roster");
  await expect(editor.getByTestId("serviceRosterChair-from-schedule")).toBeVisible({ timeout: 60_000 });
  await expect(editor.getByTestId("serviceRosterUsher-from-schedule")).toBeVisible();

  const usher = editor.getByTestId("serviceRosterUsher").locator("input").first();
  const saved = first.waitForResponse(
    (r) => r.request().method() === "PATCH" && /rosterCorrections/.test(r.request().postData() ?? ""),
  );
  await usher.fill("更正同工");
  await usher.press("Tab");
  expect((await saved).ok()).toBe(true);
  await expect(editor.getByTestId("serviceRosterUsher-from-schedule")).toHaveCount(0);
  await shot(first, "roster-corrected");

  // Another window (its own storage: no draft, only the schedule and the record) keeps it too.
  const second = await signedIn(browser);
  await second.goto("/#/bulletin");
  const other = await openSection(second, "service_roster");
  await expect(other.getByTestId("serviceRosterUsher").locator("input").first()).toHaveValue("更正同工", {
    timeout: 60_000,
  });
  await expect(other.getByTestId("serviceRosterChair-from-schedule")).toBeVisible();
  await expect(other.getByTestId("serviceRosterUsher-from-schedule")).toHaveCount(0);
  await first.context().close();
  await second.context().close();
});
