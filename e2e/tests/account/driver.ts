// Steps of a person using the sign-in and administration screens, in English.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, type Page } from '@playwright/test';
import type { Service } from '../../support/fixtures';

export interface Person {
  email: string;
  password: string;
  firstName: string;
  lastName?: string;
}

export const PASSWORD = 'correct horse 1';

export function person(name: string): Person {
  return {
    email: `${name.toLowerCase()}@example.org`,
    password: PASSWORD,
    firstName: name,
    lastName: 'Tester',
  };
}

// Every page of the test starts in English and the light theme unless the test sets others.
export async function inEnglish(page: Page, theme: 'light' | 'dark' = 'light'): Promise<void> {
  await page.addInitScript(
    ([language, colours]) => {
      if (!localStorage.getItem('locale')) localStorage.setItem('locale', language);
      if (!localStorage.getItem('theme')) localStorage.setItem('theme', colours);
    },
    ['en', theme],
  );
}

// Stays on the service the page already talks to (tests may start services of their own).
export async function openSignIn(page: Page): Promise<void> {
  const current = page.url();
  await page.goto(current.startsWith('http') ? new URL('/#/login', current).href : '/#/login');
  await expect(page.getByRole('tab', { name: 'Sign in' })).toBeVisible();
}

export async function register(page: Page, who: Person): Promise<void> {
  await openSignIn(page);
  await page.getByRole('tab', { name: 'Register' }).click();
  await page.getByLabel('First name', { exact: true }).fill(who.firstName);
  if (who.lastName) await page.getByLabel('Last name', { exact: true }).fill(who.lastName);
  await page.getByLabel('Email', { exact: true }).fill(who.email);
  await page.getByLabel('Password', { exact: true }).fill(who.password);
  await page.getByRole('button', { name: 'Register', exact: true }).click();
}

export async function signIn(page: Page, email: string, password: string): Promise<void> {
  await openSignIn(page);
  await page.getByLabel('Email', { exact: true }).fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

export async function signOut(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Sign out' }).first().click();
  await expect(page.getByRole('tab', { name: 'Sign in' })).toBeVisible();
}

export function pageTabs(page: Page) {
  return page.getByRole('tablist', { name: 'Pages' }).getByRole('tab');
}

export async function expectSignedIn(page: Page, who: Person): Promise<void> {
  await expect(page.getByText(`${who.firstName} ${who.lastName ?? ''}`.trim()).first()).toBeVisible();
}

// The newest reset link mailed to an address (a full address on the service that sent it), read from the service's outbox folder.
export async function resetLinkFor(service: Service, email: string): Promise<string> {
  let link = '';
  await expect
    .poll(() => {
      const mails = readdirSync(service.mailDir, { withFileTypes: true })
        .filter((entry) => entry.isFile() && entry.name.endsWith('.eml'))
        .map((entry) => readFileSync(join(service.mailDir, entry.name), 'utf8'))
        // Quoted-printable soft line breaks and escaped equals signs.
        .map((text) => text.replace(/=\r?\n/g, '').replace(/=3D/gi, '='))
        .filter((text) => text.toLowerCase().includes(email.toLowerCase()));
      const match = mails
        .map((text) => /https?:\/\/\S+\/reset-password\?token=[A-Za-z0-9_\-%.~]+/.exec(text))
        .filter(Boolean)
        .at(-1);
      link = match ? match[0] : '';
      return link;
    })
    .not.toBe('');
  return link;
}

export function mailCount(service: Service): number {
  try {
    return readdirSync(service.mailDir).filter((name) => name.endsWith('.eml')).length;
  } catch {
    return 0;
  }
}
