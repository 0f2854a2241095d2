// The settings screen in a browser: only the service address and the optional API key, which
// is kept in the page's storage and said to be saved.
import { test, expect } from "../support/fixtures";
import { inEnglish, person, register } from "./account/driver";

test.beforeEach(async ({ page }) => inEnglish(page));

test("saving and resetting the API key", async ({ page, service }) => {
  await page.goto(service.baseURL + "/#/login");
  await register(page, person("Sage"));
  await page.getByRole("tab", { name: "Settings" }).click();
  await expect(
    page.getByRole("heading", { name: "Desktop settings" }),
  ).toBeVisible();
  await expect(page.getByLabel("API Base URL")).toHaveValue(service.baseURL);
  await expect(page.getByText("Download folder")).toHaveCount(0);
  await expect(page.getByText("Version and updates")).toHaveCount(0);

  const key = page.getByLabel("Optional API Key");
  await key.fill("  debug-key ");
  await page.getByRole("button", { name: "Save" }).click();
  await expect(
    page.getByRole("status").filter({ hasText: "Saved" }),
  ).toBeVisible();
  expect(
    await page.evaluate(() => localStorage.getItem("pelorin.apiKey")),
  ).toBe("debug-key");
  await page.screenshot({ path: test.info().outputPath("settings-en.png") });

  await page.reload();
  await expect(key).toHaveValue("debug-key");
  await page.getByRole("button", { name: "Reset to default" }).click();
  await expect(key).toHaveValue("");
  expect(
    await page.evaluate(() => localStorage.getItem("pelorin.apiKey")),
  ).toBeNull();
  await expect(
    page.getByRole("status").filter({ hasText: "Saved" }),
  ).toBeHidden({ timeout: 5000 });

  await page
    .getByRole("combobox", { name: "Language" })
    .first()
    .selectOption("zh-TW");
  await expect(page.getByRole("heading", { name: "桌面版設定" })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath("settings-zh-TW.png") });
});
