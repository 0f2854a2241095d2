// Editing one section's slides against the real service: the overlay opens the announcement's
// slide, typed text is saved as the section's package and the workspace preview shows it.
import { test, expect } from "../support/fixtures";
import { sectionAction, shot } from "./editors/driver";
import { adminWithBulletins, api } from "./workspace/driver";

test.beforeEach(() => test.setTimeout(240_000));

test("typing into an announcement's slide and saving stores the section package", async ({
  browser,
  freshService,
}) => {
  // Not yet seen passing: the service builds on the machine it was written on either stopped
  // at start or served no template deck. Remove this line once it has run green.
  test.fixme(true, "not yet run against a service with the template deck");
  test.skip(!freshService.real, "needs the real service");
  const template = await fetch(
    `${freshService.baseURL}/v1/bulletins/template/slides`,
  ).catch(() => null);
  test.skip(!template || template.status === 404, "no template deck served");

  const { admin, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  const client = await api(freshService, admin);
  const id = bulletins[0].id;
  const login = await fetch(`${freshService.baseURL}/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: admin, password: "correct horse 42" }),
  });
  const { token } = (await login.json()) as { token: string };
  const put = await fetch(
    `${freshService.baseURL}/v1/bulletins/${id}/announcements`,
    {
      method: "PUT",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": "application/json",
      },
      body: JSON.stringify({
        announcements: [
          { title: "Picnic", body: "Saturday lunch", category: "general" },
        ],
      }),
    },
  );
  expect(put.ok, await put.text()).toBe(true);
  const { announcements } = (await client.read(id)) as {
    announcements: { id: string }[];
  };
  const sectionId = `announcement:${announcements[0].id}`;

  await page.goto("/#/bulletin");
  await expect(page.locator(".deck-preview__slide")).toBeVisible({
    timeout: 60_000,
  });
  await sectionAction(page, sectionId, "Edit slides");
  const overlay = page.getByRole("dialog", { name: "Edit section: Picnic" });
  await expect(overlay).toBeVisible();
  const body = overlay
    .locator(".section-slides__canvas")
    .getByText("Saturday lunch");
  await expect(body).toBeVisible({ timeout: 60_000 });
  await body.click();
  await page.keyboard.press("End");
  await page.keyboard.type(" at noon");
  await shot(page, "section-slides-editing");

  const stored = page.waitForResponse(
    (r) =>
      r.request().method() === "PATCH" &&
      /\/v1\/bulletins\/[^/]+$/.test(r.url()),
  );
  await page.keyboard.press("Control+s");
  expect((await stored).ok()).toBe(true);
  await expect(page.getByText("Section slides saved")).toBeVisible();

  const record = await client.read(id);
  const overrides = record.sectionPptxOverrides as Record<string, string>;
  expect(overrides[sectionId]).toBeTruthy();

  await overlay.getByRole("button", { name: "Close" }).click();
  await expect(overlay).toBeHidden();
  await expect(
    page.locator(".deck-preview").getByText("Saturday lunch at noon"),
  ).toBeVisible({ timeout: 60_000 });
  await shot(page, "section-slides-saved");
});
