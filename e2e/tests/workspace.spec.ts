import { test, expect } from "../support/fixtures";
import {
  addUser,
  adminWithBulletins,
  api,
  coverTime,
  freshPage,
  nextPatch,
  openWorkspace,
  registerAdmin,
  signIn,
  sunday,
  selectedWeek,
  weekSelector,
} from "./workspace/driver";

// Two browsers and a real service per scenario take their time on a busy machine.
test.beforeEach(() => test.setTimeout(150_000));

test("two managers opening at once end on the same new bulletin", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const admin = await registerAdmin(freshService);
  const creator = addUser(freshService, "creator@ellenvale.test", "creator");
  const pages = [
    await freshPage(browser, freshService.baseURL),
    await freshPage(browser, freshService.baseURL),
  ];

  // Hold each page's creation until both have asked, so the two requests race at the service.
  let arrived = 0;
  let releaseBoth!: () => void;
  const both = new Promise<void>((resolve) => (releaseBoth = resolve));
  for (const page of pages) {
    await page.route("**/v1/bulletins", async (route) => {
      if (route.request().method() !== "POST") return route.continue();
      if (++arrived === 2) releaseBoth();
      await both;
      await route.continue();
    });
  }
  await Promise.all([signIn(pages[0], admin), signIn(pages[1], creator)]);
  for (const page of pages) {
    await expect(weekSelector(page)).toHaveValue(/.+/);
    await expect(selectedWeek(page)).toHaveText(sunday());
    await expect(page.getByRole("alert")).toHaveCount(0);
  }
  expect(arrived).toBe(2);
  const stored = await (await api(freshService, admin)).list();
  expect(stored.map((b) => b.serviceDate)).toEqual([sunday()]);
  expect(await weekSelector(pages[0]).inputValue()).toBe(
    await weekSelector(pages[1]).inputValue(),
  );
});

test("an edit reaches a second browser through the event stream", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { admin, page: a } = await adminWithBulletins(browser, freshService);
  const b = await freshPage(browser, freshService.baseURL);
  await signIn(b, admin);
  await openWorkspace(a);
  await openWorkspace(b);
  await expect(coverTime(b)).toHaveValue("11:00");

  const saved = nextPatch(a);
  await coverTime(a).fill("09:30");
  expect((await saved).ok()).toBe(true);
  await expect(coverTime(b)).toHaveValue("09:30", { timeout: 1000 });
});

test("without the event stream the version is polled about every 4 s", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const polls: number[] = [];
  const {
    client: service,
    bulletins,
    page,
  } = await adminWithBulletins(browser, freshService, [0], (page) => {
    page.on("request", (request) => {
      if (request.url().includes("/version")) polls.push(Date.now());
    });
    return page.route("**/events?**", (route) => route.abort());
  });
  const bulletin = bulletins[0];
  await openWorkspace(page);
  await expect
    .poll(() => polls.length, { timeout: 15_000 })
    .toBeGreaterThanOrEqual(3);
  const gaps = polls.slice(1).map((at, i) => at - polls[i]);
  // The lower bound is the rule (never faster than every 4 s); the upper one only catches a
  // poll that stopped or doubled, with room for a busy machine's late timers.
  for (const gap of gaps) {
    expect(gap).toBeGreaterThan(3900);
    expect(gap).toBeLessThan(9000);
  }

  // A change made elsewhere shows up with the next poll.
  await service.patch(bulletin.id, { serviceTime: "10:15" });
  await expect(coverTime(page)).toHaveValue("10:15", { timeout: 6000 });
});

test("an edit made while the service is unreachable survives a reload and is saved later", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const {
    client: service,
    bulletins,
    page,
  } = await adminWithBulletins(browser, freshService);
  const bulletin = bulletins[0];
  await openWorkspace(page);

  const refuseWrites = (route: import("@playwright/test").Route) =>
    route.request().method() === "PATCH"
      ? route.abort("connectionrefused")
      : route.continue();
  await page.route("**/v1/bulletins/*", refuseWrites);
  const refused = page.waitForEvent(
    "requestfailed",
    (r) => r.method() === "PATCH",
  );
  await coverTime(page).fill("08:45");
  await refused;

  await page.reload();
  await expect(coverTime(page)).toHaveValue("08:45");
  expect((await service.read(bulletin.id)).serviceTime ?? "").not.toBe("08:45");

  await page.unroute("**/v1/bulletins/*", refuseWrites);
  await expect
    .poll(async () => (await service.read(bulletin.id)).serviceTime, {
      timeout: 10_000,
    })
    .toBe("08:45");
});

test("with three Sundays ahead, creating next week's bulletin makes the fourth", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { client: service, page } = await adminWithBulletins(
    browser,
    freshService,
    [0, 1, 2],
  );
  await openWorkspace(page);
  await page
    .getByRole("button", { name: "Create next week's bulletin" })
    .click();
  await expect(
    page.getByRole("status").filter({ hasText: "Bulletin created" }),
  ).toBeVisible();
  await expect(selectedWeek(page)).toHaveText(sunday(3));
  expect((await service.list()).map((b) => b.serviceDate).sort()).toEqual(
    [0, 1, 2, 3].map((w) => sunday(w)),
  );
});

test("at 1000 pixels a chosen section shows the preview and the back button returns", async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, "needs the real service");
  const { page } = await adminWithBulletins(
    browser,
    freshService,
    [0],
    (page) => page.setViewportSize({ width: 1000, height: 800 }),
  );
  await page.goto("/#/bulletin");
  const stepper = page.getByTestId("stepper");
  await expect(stepper).toBeVisible();
  await stepper.locator('[data-section-id="offering"] .stepper__entry').click();
  await expect(page).toHaveURL(/mview=preview/);
  await expect(page.getByRole("region", { name: "PPT preview" })).toBeVisible();
  await expect(stepper).toBeHidden();
  await page.screenshot({ path: "/tmp/shots/workspace-compact-preview.png" });

  await page.getByRole("button", { name: "Back to sections" }).click();
  await expect(page).not.toHaveURL(/mview/);
  await expect(stepper).toBeVisible();
  await stepper.locator('[data-section-id="birthday"] .stepper__entry').click();
  await expect(page).toHaveURL(/mview=preview/);
  await page.goBack();
  await expect(stepper).toBeVisible();
});
