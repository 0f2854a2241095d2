// Steps a person takes in the bulletin workspace, so the scenarios read like the user's story.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Locator, Page } from '@playwright/test';
import { expect, type Service } from '../../support/fixtures';
import { repoRoot } from '../../support/service';

const serverBinary = process.env.PELORIN_SERVER ?? join(repoRoot, 'build/bin/pelorin-server');
export const PASSWORD = 'correct horse 42';

/** The first account of an empty service becomes its administrator. */
export async function registerAdmin(service: Service, email = 'admin@ellenvale.test'): Promise<string> {
  const answer = await fetch(`${service.baseURL}/v1/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: PASSWORD, firstName: 'Admin' }),
  });
  expect(answer.ok, await answer.clone().text()).toBe(true);
  return email;
}

/** An account with a given role, added the way an operator does. */
export function addUser(service: Service, email: string, role: string): string {
  execFileSync(serverBinary, ['users', 'add', '--email', email, '--role', role, '--data', service.dataDir], {
    input: `${PASSWORD}\n`,
  });
  return email;
}

/** A page in its own browser context (no shared drafts), in the given interface language. */
export async function freshPage(browser: Browser, baseURL: string, language = 'en'): Promise<Page> {
  const context = await browser.newContext({
    baseURL,
    viewport: { width: 1400, height: 900 },
  });
  await context.addInitScript((lang) => {
    if (!localStorage.getItem('locale')) localStorage.setItem('locale', lang);
  }, language);
  return context.newPage();
}

export async function signIn(page: Page, email: string): Promise<void> {
  await page.goto('/#/login');
  await page.getByLabel('Email', { exact: true }).fill(email);
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.locator('form').getByRole('button', { name: 'Sign in', exact: true }).click();
  await expect(page).not.toHaveURL(/#\/login/);
}

export async function openWorkspace(page: Page): Promise<void> {
  await page.goto('/#/bulletin');
  await expect(page.getByTestId('stepper')).toBeVisible();
}

export function stepperRow(page: Page, sectionId: string): Locator {
  return page.getByTestId('stepper').locator(`[data-section-id="${sectionId}"]`);
}

export async function openSection(page: Page, sectionId: string): Promise<Locator> {
  await stepperRow(page, sectionId).locator('.stepper__entry').click();
  const editor = page.getByTestId('section-editor');
  await expect(editor).toHaveAttribute('data-section', sectionId);
  return editor;
}

/** Types into a committed field and leaves it, as a person tabbing on does. */
export async function commit(field: Locator, text: string): Promise<void> {
  await field.fill(text);
  await field.press('Tab');
}

export async function sectionAction(page: Page, sectionId: string, item: string): Promise<void> {
  await stepperRow(page, sectionId).locator('.stepper__more').click();
  await page.getByTestId('section-menu').getByRole('menuitem', { name: item, exact: true }).click();
}

/** Resolves once the service answered a write of the open bulletin that matches. */
export function bulletinWrite(
  page: Page,
  method: string,
  test: (body: Record<string, unknown>) => boolean = () => true,
) {
  return page.waitForResponse((response) => {
    const request = response.request();
    if (request.method() !== method || !/\/v1\/bulletins\/[^/?]+(\/announcements)?$/.test(request.url())) return false;
    try {
      return test(request.postDataJSON() as Record<string, unknown>);
    } catch {
      return false;
    }
  });
}

/** A screenshot to look at (not compared): PELORIN_SHOTS, else a folder in the temp dir. */
export async function shot(page: Page, name: string): Promise<void> {
  const folder = process.env.PELORIN_SHOTS ?? join(tmpdir(), 'shots');
  mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: join(folder, `${name}.png`) });
}
