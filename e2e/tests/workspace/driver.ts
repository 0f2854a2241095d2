// Steps of the workspace scenarios, and direct service calls to check what was stored.
import type { Browser, Page } from "@playwright/test";
import { expect, type Service } from "../../support/fixtures";
import { PASSWORD, freshPage, registerAdmin, signIn } from "../editors/driver";

export { addUser, freshPage, registerAdmin, signIn } from "../editors/driver";

/** The coming Sunday (today on a Sunday) plus some weeks, as YYYY-MM-DD in local time. */
export function sunday(weeksAhead = 0, now = new Date()): string {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  day.setDate(day.getDate() + ((7 - day.getDay()) % 7) + 7 * weeksAhead);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

/** An access token of the given account, signed in through the service's request. */
export async function accessToken(service: Service, email: string): Promise<string> {
  const login = await fetch(`${service.baseURL}/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  expect(login.ok, await login.clone().text()).toBe(true);
  return ((await login.json()) as { token: string }).token;
}

/** A request to the service with the given access token and a JSON body, if any: the raw answer. */
export function bearerRequest(service: Service, token: string, method: string, path: string, body?: unknown) {
  return fetch(`${service.baseURL}${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      ...(body ? { "Content-Type": "application/json" } : {}),
    },
    body: body ? JSON.stringify(body) : undefined,
  });
}

/** A call to the service's requests as the given account: the answer's JSON, failing on an error. */
export async function signedInCall(service: Service, email: string) {
  const token = await accessToken(service, email);
  return async (method: string, path: string, body?: unknown) => {
    const answer = await bearerRequest(service, token, method, path, body);
    expect(answer.ok, `${method} ${path}: ${await answer.clone().text()}`).toBe(
      true,
    );
    return answer.json();
  };
}

/** The service as a script sees it, signed in as the given account. */
export async function api(service: Service, email: string) {
  const call = await signedInCall(service, email);
  return {
    list: async () =>
      (
        (await call("GET", "/v1/bulletins")) as {
          bulletins: { id: string; serviceDate: string }[];
        }
      ).bulletins,
    read: async (id: string) =>
      (
        (await call("GET", `/v1/bulletins/${id}`)) as {
          bulletin: Record<string, unknown>;
        }
      ).bulletin,
    create: async (serviceDate: string) =>
      (
        (await call("POST", "/v1/bulletins", { serviceDate })) as {
          bulletin: { id: string };
        }
      ).bulletin,
    patch: async (id: string, body: Record<string, unknown>) =>
      (
        (await call("PATCH", `/v1/bulletins/${id}`, body)) as {
          bulletin: Record<string, unknown>;
        }
      ).bulletin,
  };
}

export const weekSelector = (page: Page) => page.getByLabel("Sunday list");
export const selectedWeek = (page: Page) =>
  weekSelector(page).locator("option:checked");
export const coverTime = (page: Page) => page.getByTestId("cover-time");

export async function openWorkspace(page: Page): Promise<void> {
  await page.goto("/#/bulletin");
  await expect(page.getByTestId("section-editor")).toBeVisible();
}

/** Resolves with the answer of the next automatic save of the open bulletin. */
export function nextPatch(page: Page) {
  return page.waitForResponse(
    (r) =>
      r.request().method() === "PATCH" &&
      /\/v1\/bulletins\/[^/?]+$/.test(r.url()),
  );
}

/**
 * An administrator on a fresh service with the bulletins of the given Sundays, and a signed-in
 * page (`prepare` runs before sign-in, e.g. to route requests).
 */
export async function adminWithBulletins(
  browser: Browser,
  service: Service,
  weeksAhead: number[] = [0],
  prepare: (page: Page) => Promise<unknown> | void = () => undefined,
) {
  const admin = await registerAdmin(service);
  const client = await api(service, admin);
  const bulletins = [];
  for (const weeks of weeksAhead)
    bulletins.push(await client.create(sunday(weeks)));
  const page = await freshPage(browser, service.baseURL);
  await prepare(page);
  await signIn(page, admin);
  return { admin, client, bulletins, page };
}
