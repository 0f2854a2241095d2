// Steps of the frame scenarios, written as the user (or the start-up state) would take them.
import type { Page } from '@playwright/test';
import type { Service } from '../../support/fixtures';

interface SessionAnswer {
  token: string;
  expiresAt: string;
  user: Record<string, unknown>;
  refreshToken: string;
}

// A signed-in administrator: registered with the real service (the first account of a fresh
// database is the administrator) and stored the way the interface keeps its session. With
// only the static interface served there is no service to ask, and the stored session alone
// stands (its check fails and the stored user is kept).
export async function storeAdminSession(page: Page, service: Service): Promise<void> {
  let answer: SessionAnswer = {
    token: 'offline-token',
    expiresAt: new Date(Date.now() + 3_600_000).toISOString(),
    user: {
      id: 'u1',
      email: 'ann@example.org',
      firstName: 'Ann',
      lastName: 'Lee',
      role: 'admin',
    },
    refreshToken: 'offline-refresh',
  };
  if (service.real) {
    const response = await fetch(`${service.baseURL}/v1/auth/register`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        email: 'ann@example.org',
        password: 'correct horse',
        firstName: 'Ann',
        lastName: 'Lee',
      }),
    });
    if (!response.ok) throw new Error(`register failed: ${response.status} ${await response.text()}`);
    answer = (await response.json()) as SessionAnswer;
  }
  // Another path, so the next visit of the root is a full page load that reads the session.
  await page.goto(`${service.baseURL}/forgot-password`);
  await page.evaluate((session) => {
    localStorage.setItem('file-service-auth-token', session.token);
    localStorage.setItem('file-service-auth-expires', session.expiresAt);
    localStorage.setItem('file-service-auth-user', JSON.stringify(session.user));
    localStorage.setItem('file-service-auth-refresh', session.refreshToken);
  }, answer);
}

export async function openPage(page: Page, service: Service, hash: string): Promise<void> {
  await page.goto(`${service.baseURL}/${hash}`);
  await page.locator('#boot-splash').waitFor({ state: 'detached' });
}

// Every word the user can read or hear on the page (symbols and the closed language options aside).
export function visibleTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const texts: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      const text = node.textContent?.trim();
      if (!text || !/\p{L}/u.test(text) || !parent || parent.closest('option, script, style, [aria-hidden="true"]'))
        continue;
      if (parent.checkVisibility()) texts.push(text);
    }
    for (const element of document.querySelectorAll<HTMLElement>('[aria-label]')) {
      if (element.checkVisibility()) texts.push(element.getAttribute('aria-label')!);
    }
    return texts;
  });
}
