import { test, expect } from '../support/fixtures';
import { openPage, storeAdminSession, visibleTexts } from './frame/driver';
import { addUser, freshPage, registerAdmin, shot, signIn } from './editors/driver';

const HAN = /\p{Script=Han}/u;

test('the splash gives way to the first screen, with the title and language of the start', async ({ page }) => {
  await page.goto('/');
  await expect(page.locator('#boot-splash')).toHaveCount(0);
  await expect(page.locator('#root')).not.toBeEmpty();
  await expect(page).toHaveURL(/#\/bulletin$/); // the empty hash is normalised
  await expect(page.locator('html')).toHaveAttribute('lang', 'zh-CN');
  await expect(page).toHaveTitle('主日周报 — 艾伦谷教会');
  const firstScreen = await page.evaluate(() => performance.getEntriesByName('pelorin:first-screen').length);
  expect(firstScreen).toBe(1);
});

test('an old worship address is replaced by the workspace address', async ({ page }) => {
  await page.goto('/#/worship/live');
  await expect(page).toHaveURL(/#\/bulletin$/);
  await page.goBack().catch(() => undefined);
  await expect(page).not.toHaveURL(/#\/worship/); // replaced, not added to the history
});

test.describe('signed in', () => {
  test('switching the language changes every visible text and the document language', async ({
    page,
    freshService,
  }) => {
    await storeAdminSession(page, freshService);
    await openPage(page, freshService, '#/settings');
    const language = page.getByRole('combobox', { name: '语言' });
    await expect(language).toHaveValue('zh-CN');
    expect((await visibleTexts(page)).filter((text) => HAN.test(text)).length).toBeGreaterThan(3);

    await language.selectOption('en');
    await expect(page.locator('html')).toHaveAttribute('lang', 'en');
    await expect(page).toHaveTitle('Settings — Ellenvale Church');
    // Every text was Chinese or data; none of the Chinese is left.
    expect((await visibleTexts(page)).filter((text) => HAN.test(text))).toEqual([]);
    await expect(page.getByRole('tab', { name: 'Settings', exact: true })).toHaveAttribute('aria-selected', 'true');

    await page.getByRole('combobox', { name: 'Language' }).selectOption('zh-TW');
    await expect(page.locator('html')).toHaveAttribute('lang', 'zh-TW');
    await expect(page.getByRole('tab', { name: '設定', exact: true })).toBeVisible();
    await page.reload();
    await expect(page.locator('html')).toHaveAttribute('lang', 'zh-TW'); // remembered
  });

  test('the theme button switches the theme, which survives a reload', async ({ page, freshService }) => {
    await page.emulateMedia({ colorScheme: 'dark' });
    await storeAdminSession(page, freshService);
    await openPage(page, freshService, '#/bulletin');
    const root = page.locator('html');
    await expect(root).toHaveAttribute('data-theme', 'dark');
    await page.getByRole('button', { name: '切换到浅色模式' }).click();
    await expect(root).toHaveAttribute('data-theme', 'light');
    expect(await page.evaluate(() => localStorage.getItem('theme'))).toBe('light');
    await page.reload();
    await expect(root).toHaveAttribute('data-theme', 'light');
    await expect(page.getByRole('button', { name: '切换到深色模式' })).toBeVisible();
  });

  test('in a 1000 pixel window the menu button opens the drawer; Escape and the backdrop close it', async ({
    page,
    freshService,
  }) => {
    await page.setViewportSize({ width: 1000, height: 720 });
    await storeAdminSession(page, freshService);
    await openPage(page, freshService, '#/bulletin');
    await expect(page.getByRole('tablist')).toHaveCount(0); // compact: no tabs, no desktop actions
    const menu = page.getByRole('button', { name: '菜单', exact: true });
    const drawer = page.getByRole('dialog', { name: '菜单' });

    await menu.click();
    await expect(drawer).toBeVisible();
    await expect(drawer.locator('#playlists-mobile-menu-mount')).toHaveCount(1);
    await page.keyboard.press('Escape');
    await expect(drawer).toBeHidden();

    await menu.click();
    await expect(drawer).toBeVisible();
    await page.mouse.click(900, 400); // the backdrop, right of the panel
    await expect(drawer).toBeHidden();

    await menu.click();
    await drawer.getByRole('button', { name: '管理', exact: true }).click();
    await expect(drawer).toBeHidden();
    await expect(page).toHaveURL(/#\/admin$/);
    await expect(page).toHaveTitle('管理 — 艾伦谷教会');
  });

  test('an administrator sees the three page tabs and moves between them', async ({ page, freshService }) => {
    await storeAdminSession(page, freshService);
    await openPage(page, freshService, '#/admin');
    const tabs = page.getByRole('tablist', { name: '页面' }).getByRole('tab');
    await expect(tabs).toHaveText(['主日周报', '管理', '设置']);
    await expect(tabs.nth(1)).toHaveAttribute('aria-selected', 'true');
    await tabs.nth(2).click();
    await expect(page).toHaveURL(/#\/settings$/);
    await page.goBack();
    await expect(page).toHaveURL(/#\/admin$/);
    await expect(tabs.nth(1)).toHaveAttribute('aria-selected', 'true');
  });
});

test('a member learns what the role allows; a worship-team member finds the way back from Settings', async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, 'needs the real service');
  await registerAdmin(freshService);
  const member = addUser(freshService, 'member@ellenvale.test', 'member');
  const worship = addUser(freshService, 'worship@ellenvale.test', 'worship_team');

  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, member);
  await page.goto('/#/bulletin');
  const notice = page.getByTestId('bulletin-no-access');
  await expect(notice).toContainText('Your account’s role is “Member”');
  await expect(page.getByText('bulletin_forbidden')).toHaveCount(0);
  await shot(page, 'workspace-member');
  await page.context().close();

  const second = await freshPage(browser, freshService.baseURL);
  await signIn(second, worship);
  const tabs = second.getByRole('tablist', { name: 'Pages' });
  await expect(tabs.getByRole('tab')).toHaveText(['Sunday bulletin', 'Settings']);
  await tabs.getByRole('tab', { name: 'Settings' }).click();
  await expect(second).toHaveURL(/#\/settings/);
  await tabs.getByRole('tab', { name: 'Sunday bulletin' }).click();
  // No bulletin exists yet, and a worship-team member creates none: the workspace says so.
  await expect(second.getByRole('heading', { level: 1, name: 'Sunday bulletin' })).toBeVisible();
  await expect(second.getByText('Select or create a Sunday bulletin')).toBeVisible();
  await shot(second, 'workspace-worship-team');
});
