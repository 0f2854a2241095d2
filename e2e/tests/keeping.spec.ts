// What the workspace writes keeps what the user made, against the real service: the stepper
// and the explicit save keep the items of special sections and every `announcement:<id>`
// reference on the item it was made for; announcement texts typed but not saved survive
// another write's answer; a dropped replacement deck stays dropped after a reload.
import { test, expect, type Service } from "../support/fixtures";
import {
  PASSWORD,
  bulletinWrite,
  commit,
  openSection,
  sectionAction,
  stepperRow,
} from "./editors/driver";
import {
  adminWithBulletins,
  openWorkspace,
  signIn,
  freshPage,
} from "./workspace/driver";

test.beforeEach(() => test.setTimeout(150_000));

const item = (id: string, title: string, category = "general") => ({
  id,
  category,
  title,
  body: `${title} body`,
});

/** Announcements written the way the stepper writes them, to set a bulletin up. */
async function putAnnouncements(
  service: Service,
  email: string,
  id: string,
  announcements: unknown[],
) {
  const login = await fetch(`${service.baseURL}/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  const { token } = (await login.json()) as { token: string };
  const answer = await fetch(
    `${service.baseURL}/v1/bulletins/${id}/announcements`,
    {
      method: "PUT",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": "application/json",
      },
      body: JSON.stringify({ announcements }),
    },
  );
  expect(answer.ok, await answer.text()).toBe(true);
}

const peerOrder = (page: import("@playwright/test").Page) =>
  page
    .getByTestId("stepper")
    .locator(".stepper__peers > li")
    .evaluateAll((rows) =>
      rows.map((row) => row.getAttribute("data-section-id")),
    );

test("adding, removing, hiding and saving announcements keeps the holiday item, the hidden flag and the order", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { admin, client, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  const id = bulletins[0].id;
  await putAnnouncements(freshService, admin, id, [
    item("alpha", "Alpha"),
    item("beta", "Beta"),
    item("gamma", "Gamma"),
    item("xmas", "Christmas choir", "theme:christmas"),
  ]);
  // A saved family order that puts Beta first and the verse before the offering.
  const familySectionOrder = [
    "announcement:beta",
    "verse_of_week",
    "offering",
    "birthday",
    "announcement:alpha",
  ];
  await client.patch(id, {
    familySectionOrder,
    holidayCelebration: "christmas",
  });

  // The page signed in on the workspace before the bulletin was set up: load it afresh.
  await page.reload();
  await openWorkspace(page);
  await expect(stepperRow(page, "announcement:beta")).toBeVisible();
  const orderBefore = await peerOrder(page);

  // Add one and give it a title.
  const added = bulletinWrite(page, "PUT");
  await sectionAction(page, "announcement:gamma", "Add announcement");
  const addedBody = (await added).request().postDataJSON() as {
    announcements: { id: string }[];
  };
  const fresh = addedBody.announcements.find(
    (a) => !["alpha", "beta", "gamma", "xmas"].includes(a.id),
  )!;
  let editor = await openSection(page, `announcement:${fresh.id}`);
  await commit(editor.getByLabel("Title", { exact: true }), "Delta");

  // Remove one; type into another without saving, then hide it: the hide's answer must not
  // replace the typed text.
  const removed = bulletinWrite(page, "PATCH", (body) =>
    Array.isArray(body.familySectionOrder),
  );
  await sectionAction(page, "announcement:gamma", "Remove announcement");
  await removed;
  editor = await openSection(page, "announcement:beta");
  await commit(editor.getByLabel("Body", { exact: true }), "Monday 7 pm");
  const hidden = bulletinWrite(page, "PATCH", (body) =>
    Array.isArray(body.hiddenSections),
  );
  await sectionAction(page, "announcement:beta", "Hide section");
  await hidden;
  editor = await openSection(page, "announcement:beta");
  await expect(editor.getByLabel("Body", { exact: true })).toHaveValue(
    "Monday 7 pm",
  );

  // Empty the first one: the save leaves blank items out.
  editor = await openSection(page, "announcement:alpha");
  await commit(editor.getByLabel("Title", { exact: true }), "");
  await commit(editor.getByLabel("Body", { exact: true }), "");
  const saved = bulletinWrite(page, "PUT");
  await editor.getByRole("button", { name: "Save" }).click();
  await saved;
  await expect(page.getByText("Saved", { exact: true })).toBeVisible();
  await page.context().close();

  const stored = await client.read(id);
  const announcements = stored.announcements as {
    id: string;
    category: string;
    title: string;
    body: string;
  }[];
  expect(announcements.map((a) => [a.id, a.title])).toEqual([
    ["beta", "Beta"],
    [fresh.id, "Delta"],
    ["xmas", "Christmas choir"],
  ]);
  expect(announcements[0].body).toBe("Monday 7 pm");
  expect(stored.hiddenSections).toEqual(["announcement:beta"]);
  expect(stored.familySectionOrder).toEqual(
    familySectionOrder.filter((s) => s !== "announcement:gamma"),
  );

  // A new browser has no draft: what shows came from the service.
  const again = await freshPage(browser, freshService.baseURL);
  await signIn(again, admin);
  await openWorkspace(again);
  await expect(stepperRow(again, "announcement:beta")).toHaveClass(/is-hidden/);
  await expect(stepperRow(again, `announcement:${fresh.id}`)).not.toHaveClass(
    /is-hidden/,
  );
  const gone = new Set(["announcement:alpha", "announcement:gamma"]);
  expect(
    (await peerOrder(again)).filter((s) => s !== `announcement:${fresh.id}`),
  ).toEqual(orderBefore.filter((s) => !gone.has(s!)));
});

test("a change that makes a replacement deck stale drops it on the service too", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  // The decks are set after sign-in, while the workspace may already be open: it must catch up
  // with them when its event stream opens, without a reload.
  const { client, bulletins, page } = await adminWithBulletins(
    browser,
    freshService,
  );
  const id = bulletins[0].id;
  await client.patch(id, {
    sectionPptxOverrides: {
      offering: "blob-offering",
      birthday: "blob-birthday",
    },
  });

  await openWorkspace(page);
  const editor = await openSection(page, "offering");
  const dropped = bulletinWrite(
    page,
    "PATCH",
    (body) => typeof body.sectionPptxOverrides === "object",
  );
  await commit(editor.getByLabel("Tithes amount", { exact: true }), "4000");
  await dropped;
  expect((await client.read(id)).sectionPptxOverrides).toEqual({
    birthday: "blob-birthday",
  });
});
