// Steps around section invitations: the mail the service wrote, and the invitee's page opened
// in the same browser as the signed-in manager.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext, Page, Request } from '@playwright/test';
import { expect, type Service } from '../../support/fixtures';

/** The invitation link in the newest mail of the outbox. */
export async function linkInLatestMail(service: Service, route: string): Promise<string> {
  let link = '';
  await expect
    .poll(() => {
      const mails = readdirSync(service.mailDir)
        .filter((f) => f.endsWith('.eml'))
        .sort();
      if (mails.length === 0) return '';
      const text = readFileSync(join(service.mailDir, mails[mails.length - 1]!), 'utf8');
      link = new RegExp(`https?://\\S+${route.replace(/\//g, '\\/')}\\?token=[A-Za-z0-9_-]+`).exec(text)?.[0] ?? '';
      return link;
    })
    .not.toBe('');
  return link;
}

/** A page of the same browser context (so the manager's session is stored right there). */
export async function invitePage(context: BrowserContext, link: string): Promise<{ page: Page; requests: Request[] }> {
  const page = await context.newPage();
  const requests: Request[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/v1/')) requests.push(r);
  });
  await page.goto(link);
  return { page, requests };
}

/** Every invitee request went without the staff's credentials (the page's own start-up session
 * check is the frame's, not the invitation's). */
export async function expectNoCredentials(requests: readonly Request[]): Promise<void> {
  const invitee = requests.filter((r) => r.url().includes('/v1/bulletins/section-invite/'));
  expect(invitee.length).toBeGreaterThan(0);
  for (const r of invitee) expect(await r.headerValue('authorization'), r.url()).toBeNull();
}
