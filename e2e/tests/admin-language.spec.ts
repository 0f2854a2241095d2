// Changing the language on the administration screen changes its texts and nothing else: the
// lists are not fetched again and an edit in progress stays.
import type { Page } from "@playwright/test";
import { test, expect } from "../support/fixtures";
import { inEnglish, person, register } from "./account/driver";

test.beforeEach(async ({ page }) => inEnglish(page));

const row = (page: Page, email: string) =>
  page.locator(`tr[data-email="${email}"]`);

test("switching the language keeps the lists and a user edit in progress", async ({
  page,
  freshService,
}) => {
  const admin = person("Ada");
  await page.goto(freshService.baseURL + "/#/login");
  await register(page, admin);
  await page.getByRole("tab", { name: "Admin" }).click();
  await page.getByRole("tab", { name: "Users & roles" }).click();
  const lists: string[] = [];
  page.on("request", (request) => {
    if (
      request.method() === "GET" &&
      /\/v1\/(admin\/users|bulletins)(\?|$)/.test(request.url())
    )
      lists.push(request.url());
  });
  await row(page, admin.email).getByLabel("First name").fill("Adaline");

  await page.getByRole("combobox", { name: "Language" }).selectOption("zh-TW");
  await expect(page.getByRole("tab", { name: "使用者與角色" })).toBeVisible();
  await expect(row(page, admin.email).getByRole("textbox").first()).toHaveValue(
    "Adaline",
  );
  await expect(
    row(page, admin.email).getByRole("button", { name: "儲存" }),
  ).toBeEnabled();
  expect(lists).toEqual([]);
});
