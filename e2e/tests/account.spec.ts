import { test, expect, startService } from "../support/fixtures";
import {
  expectSignedIn,
  inEnglish,
  mailCount,
  openSignIn,
  pageTabs,
  person,
  register,
  resetLinkFor,
  signIn,
  signOut,
  PASSWORD,
} from "./account/driver";

const SESSION_KEYS = [
  "file-service-auth-token",
  "file-service-auth-expires",
  "file-service-auth-user",
  "file-service-auth-refresh",
];
const storedSession = (page: import("@playwright/test").Page) =>
  page.evaluate(
    (keys) => keys.map((key) => localStorage.getItem(key)),
    SESSION_KEYS,
  );

test.beforeEach(async ({ page }) => inEnglish(page));

test("the first account becomes administrator, stays signed in across a reload, signs out and back in", async ({
  page,
  freshService,
}) => {
  const ann = person("Ann");
  await page.goto(freshService.baseURL + "/#/login");
  await register(page, ann);
  await expect(page).toHaveURL(/#\/bulletin$/);
  await expect(pageTabs(page)).toHaveText([
    "Sunday bulletin",
    "Admin",
    "Settings",
  ]);
  await expectSignedIn(page, ann);

  await page.reload();
  await expect(pageTabs(page)).toHaveText([
    "Sunday bulletin",
    "Admin",
    "Settings",
  ]);

  await signOut(page);
  await expect(page).toHaveURL(/#\/login$/);
  expect(await storedSession(page)).toEqual([null, null, null, null]);
  await signIn(page, ann.email, ann.password);
  await expect(page).toHaveURL(/#\/bulletin$/);
  await expectSignedIn(page, ann);
});

test("a wrong password, a taken address and a password the service refuses each show their text", async ({
  page,
  freshService: service,
}) => {
  const bo = person("Bo");
  await page.goto(service.baseURL + "/#/login");
  await register(page, bo);
  await expectSignedIn(page, bo);
  await signOut(page);

  await signIn(page, bo.email, "not the password");
  await expect(page.getByRole("alert")).toHaveText(
    "Incorrect email or password",
  );
  expect(await storedSession(page)).toEqual([null, null, null, null]);

  await register(page, { ...bo, firstName: "Other" });
  await expect(page.getByRole("alert")).toHaveText(
    "This email is already registered",
  );

  // Too short never leaves the page; the service's own length rule answers for the rest.
  await page.getByLabel("Password", { exact: true }).fill("1234567");
  await expect(
    page.getByRole("button", { name: "Register", exact: true }),
  ).toBeDisabled();
  await page
    .getByLabel("Email", { exact: true })
    .fill("new-person@example.org");
  await page.getByLabel("Password", { exact: true }).fill("x".repeat(1025));
  await page.getByRole("button", { name: "Register", exact: true }).click();
  await expect(page.getByRole("alert")).toHaveText(
    "Password must be at least 8 characters",
  );
  expect(await storedSession(page)).toEqual([null, null, null, null]);
});

// Each test that signs in several times gets its own service: sign-in attempts are rate-limited.
test("a forgotten password is replaced through the mailed link; the old one stops working", async ({
  page,
  freshService: service,
}) => {
  const cy = person("Cy");
  await page.goto(service.baseURL + "/#/login");
  await register(page, cy);
  await expectSignedIn(page, cy);
  await signOut(page);

  await page.getByRole("button", { name: "Forgot password?" }).click();
  await expect(page).toHaveURL(/\/forgot-password$/);
  await expect(
    page.getByRole("heading", { name: "Reset password" }),
  ).toBeVisible();
  const answerFor = async (email: string) => {
    await page.getByLabel("Email", { exact: true }).fill(email);
    await page.getByRole("button", { name: "Send reset link" }).click();
    const hint = page.getByRole("status");
    await expect(hint).toBeVisible();
    const text = await hint.textContent();
    await page.getByRole("button", { name: "Back to sign in" }).click();
    await page.getByRole("button", { name: "Forgot password?" }).click();
    return text;
  };
  const before = mailCount(service);
  const unknown = await answerFor("nobody-here@example.org");
  expect(mailCount(service)).toBe(before);
  expect(await answerFor(cy.email)).toBe(unknown);
  expect(unknown).toContain("If that email is registered");

  await page.goto(await resetLinkFor(service, cy.email));
  await expect(
    page.getByRole("heading", { name: "Choose a new password" }),
  ).toBeVisible();
  const newPassword = "a brand new secret";
  await page.getByLabel("New password").fill(newPassword);
  await page.getByLabel("Confirm password").fill(newPassword + "!");
  await expect(page.getByRole("alert")).toHaveText("Passwords do not match");
  await expect(
    page.getByRole("button", { name: "Update password" }),
  ).toBeDisabled();
  await page.getByLabel("Confirm password").fill(newPassword);
  await page.getByRole("button", { name: "Update password" }).click();
  await expect(page.getByRole("status")).toHaveText(
    "Password updated. Sign in with your new password.",
  );
  await page.getByRole("button", { name: "Back to sign in" }).click();
  await expect(page).toHaveURL(/\/#\/login$/);

  await signIn(page, cy.email, PASSWORD);
  await expect(page.getByRole("alert")).toHaveText(
    "Incorrect email or password",
  );
  await signIn(page, cy.email, newPassword);
  await expectSignedIn(page, cy);
});

test("the new-password page without a token offers to request a new link", async ({
  page,
  service,
}) => {
  await page.goto(service.baseURL + "/reset-password");
  await expect(page.getByRole("alert")).toHaveText(
    "This reset link is invalid or expired. Please request a new one.",
  );
  await page.getByRole("button", { name: "Forgot password?" }).click();
  await expect(page).toHaveURL(/\/forgot-password$/);
  await expect(
    page.getByRole("button", { name: "Send reset link" }),
  ).toBeVisible();
});

test("work goes on across access-token expiry without a visible error", async ({
  page,
}) => {
  // Tokens shorter than the renewal margin make every request renew first.
  const shortLived = await startService({ args: ["--access-token-ttl", "3"] });
  try {
    const refreshes: string[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/v1/auth/refresh"))
        refreshes.push(request.url());
    });
    await page.goto(shortLived.baseURL + "/#/login");
    await register(page, person("Dee"));
    await page.getByRole("tab", { name: "Admin" }).click();
    await expect(page.getByRole("heading", { name: "Admin" })).toBeVisible();
    await page.waitForTimeout(3500);
    await page.getByRole("tab", { name: "Users & roles" }).click();
    await expect(
      page.getByRole("cell", { name: "dee@example.org" }),
    ).toBeVisible();
    await page.getByRole("tab", { name: "Weekly bulletins" }).click();
    await page.getByRole("button", { name: "Create next Sunday" }).click();
    // The list reloading after the create has its own status line beside the success line.
    await expect(
      page.getByRole("status").filter({ hasText: "Created bulletin" }),
    ).toBeVisible();
    await expect(page.getByRole("alert")).toHaveCount(0);
    await page.reload();
    await expect(pageTabs(page)).toHaveText([
      "Sunday bulletin",
      "Admin",
      "Settings",
    ]);
    expect(refreshes.length).toBeGreaterThan(0);
  } finally {
    await shortLived.stop();
  }
});

// The entry page draws the sign-in form before the interface's code has arrived; here the code
// is held back until the form has been used, then let through.
test("the sign-in form takes typing, a tab and the sign-in button before the code arrives, and the interface carries them on", async ({
  page,
  freshService,
}) => {
  const ann = person("Ann");
  const registered = await fetch(`${freshService.baseURL}/v1/auth/register`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(ann),
  });
  expect(registered.ok).toBe(true);

  const holdCode = async () => {
    let release = () => {};
    const released = new Promise<void>((done) => (release = done));
    await page.route(/\/assets\/index-[^/]+\.js$/, async (route) => {
      await released;
      await route.continue();
    });
    return release;
  };
  const drawn = page.locator("[data-first-screen]");

  // A tab chosen early: the interface opens it once its code is here.
  let letThrough = await holdCode();
  await page.goto(freshService.baseURL + "/", { waitUntil: "commit" });
  await drawn.getByLabel("Email", { exact: true }).fill("ben@example.org");
  await drawn.getByRole("tab", { name: "Register" }).click();
  letThrough();
  await expect(page.getByLabel("First name", { exact: true })).toBeVisible();
  await expect(page.getByRole("tab", { name: "Register" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(page.getByLabel("Email", { exact: true })).toHaveValue(
    "ben@example.org",
  );

  // The sign-in button, enabled as soon as both fields are filled, is pressed again once the
  // code is here.
  letThrough = await holdCode();
  await page.goto(freshService.baseURL + "/", { waitUntil: "commit" });
  await drawn.getByLabel("Email", { exact: true }).fill(ann.email);
  await expect(drawn.getByRole("button", { name: "Sign in" })).toBeDisabled();
  await drawn.getByLabel("Password", { exact: true }).fill("wrong password");
  await drawn.getByRole("button", { name: "Sign in" }).click();
  letThrough();
  await expect(page.getByRole("alert")).toHaveText(
    "Incorrect email or password",
  );

  // Typing: the fields keep what was typed and the caret stays in the password.
  letThrough = await holdCode();
  await page.goto(freshService.baseURL + "/", { waitUntil: "commit" });
  await expect(drawn.getByRole("tab", { name: "Sign in" })).toBeVisible();
  await expect(page.locator("#boot-splash")).toHaveCount(0);
  await drawn.getByLabel("Email", { exact: true }).fill(ann.email);
  await drawn
    .getByLabel("Password", { exact: true })
    .fill(ann.password.slice(0, -1));
  letThrough();
  await expect(drawn).toHaveCount(0);
  await expect(page.getByLabel("Email", { exact: true })).toHaveValue(
    ann.email,
  );
  await expect(page.getByLabel("Password", { exact: true })).toBeFocused();
  await page.keyboard.type(ann.password.slice(-1));
  await page.keyboard.press("Enter");
  await expect(page).toHaveURL(/#\/bulletin$/);
  await expectSignedIn(page, ann);
});

test("screenshots of the sign-in screen in both themes", async ({
  page,
  service,
}) => {
  for (const theme of ["light", "dark"] as const) {
    await page.goto(service.baseURL + "/#/login");
    await page.evaluate((value) => localStorage.setItem("theme", value), theme);
    await openSignIn(page);
    await page.reload();
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await page.screenshot({
      path: test.info().outputPath(`sign-in-${theme}.png`),
    });
  }
});
