import type { Page } from '@playwright/test';
import { test, expect } from '../support/fixtures';
import { expectSignedIn, inEnglish, pageTabs, person, register, signIn, signOut } from './account/driver';

test.beforeEach(async ({ page }) => inEnglish(page));

const usersTab = (page: Page) => page.getByRole('tab', { name: 'Users & roles' });
const bulletinsTab = (page: Page) => page.getByRole('tab', { name: 'Weekly bulletins' });
const row = (page: Page, email: string) => page.locator(`tr[data-email="${email}"]`);

async function openAdmin(page: Page): Promise<void> {
  await page.getByRole('tab', { name: 'Admin' }).click();
  await expect(page.getByRole('heading', { name: 'Admin' })).toBeVisible();
}

test('a second account sees only Settings until the administrator makes it worship team, who then sees the bulletin too', async ({
  page,
  freshService,
}) => {
  const admin = person('Ada');
  const second = person('Ben');
  await page.goto(freshService.baseURL + '/#/login');
  await register(page, admin);
  await expectSignedIn(page, admin);
  await signOut(page);
  await register(page, second);
  await expectSignedIn(page, second);
  await expect(pageTabs(page)).toHaveText(['Settings']);
  await page.goto(freshService.baseURL + '/#/admin');
  await expect(page).toHaveURL(/#\/bulletin$/); // refused the administration page
  await signOut(page);

  await signIn(page, admin.email, admin.password);
  await openAdmin(page);
  await usersTab(page).click();
  const ben = row(page, second.email);
  await expect(ben.getByRole('button', { name: 'Save' })).toBeDisabled();
  await ben.getByRole('combobox', { name: 'Role' }).selectOption('worship_team');
  await ben.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByRole('status')).toHaveText('Saved');
  await expect(ben.getByRole('button', { name: 'Save' })).toBeDisabled();
  await signOut(page);

  await signIn(page, second.email, second.password);
  await expectSignedIn(page, second);
  // The workspace is open to the worship team now, with its way back from Settings; the
  // administration page still is not.
  await expect(page).toHaveURL(/#\/bulletin$/);
  await expect(pageTabs(page)).toHaveText(['Sunday bulletin', 'Settings']);
  const role = await page.evaluate(() => JSON.parse(localStorage.getItem('file-service-auth-user') ?? '{}').role);
  expect(role).toBe('worship_team');
});

test('administrators cannot delete themselves or another administrator; others can be renamed and deleted', async ({
  page,
  freshService,
}) => {
  const admin = person('Ida');
  const other = person('Jo');
  await page.goto(freshService.baseURL + '/#/login');
  await register(page, other); // first account: administrator
  await signOut(page);
  await register(page, admin);
  await signOut(page);
  await signIn(page, other.email, other.password);
  await openAdmin(page);
  await usersTab(page).click();
  await row(page, admin.email).getByRole('combobox', { name: 'Role' }).selectOption('admin');
  await row(page, admin.email).getByRole('button', { name: 'Save' }).click();
  await expect(page.getByRole('status')).toHaveText('Saved');
  await signOut(page);

  await signIn(page, admin.email, admin.password);
  await openAdmin(page);
  await usersTab(page).click();
  const self = row(page, admin.email);
  const otherAdmin = row(page, other.email);
  await expect(self.getByText('You', { exact: true })).toBeVisible();
  await expect(self.getByRole('button', { name: 'Delete' })).toBeDisabled();
  await expect(self.locator('[title="You cannot delete your own account"]')).toHaveCount(1);
  await expect(self.locator('[title="You cannot change your own role"]')).toHaveText('Admin');
  await expect(otherAdmin.getByRole('button', { name: 'Delete' })).toBeDisabled();
  await expect(otherAdmin.locator('[title="You cannot change another admin’s role"]')).toHaveCount(2);
  await expect(otherAdmin.getByRole('combobox')).toHaveCount(0);

  // An administrator's name can change; no role goes with it.
  const patches: string[] = [];
  page.on('request', (request) => {
    if (request.method() === 'PATCH') patches.push(request.postData() ?? '');
  });
  await otherAdmin.getByLabel('First name').fill('Joanna');
  await otherAdmin.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByRole('status')).toHaveText('Saved');
  expect(JSON.parse(patches[0])).toEqual({
    firstName: 'Joanna',
    lastName: 'Tester',
  });

  // Unsaved edits go when the tab is left and opened again.
  await otherAdmin.getByLabel('Last name').fill('Unsaved');
  await bulletinsTab(page).click();
  await usersTab(page).click();
  await expect(row(page, other.email).getByLabel('Last name')).toHaveValue('Tester');

  const victim = person('Kim');
  await signOut(page);
  await register(page, victim);
  await signOut(page);
  await signIn(page, admin.email, admin.password);
  await openAdmin(page);
  await usersTab(page).click();
  await expect(page.getByText('Showing 3 of 3')).toBeVisible();
  page.once('dialog', (dialog) => dialog.dismiss());
  await row(page, victim.email).getByRole('button', { name: 'Delete' }).click();
  await expect(row(page, victim.email)).toHaveCount(1); // declined: nothing sent
  page.once('dialog', (dialog) => {
    expect(dialog.message()).toContain('Delete user “Kim Tester” (kim@example.org)?');
    return dialog.accept();
  });
  await row(page, victim.email).getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('status')).toHaveText('Deleted user “Kim Tester”');
  await expect(row(page, victim.email)).toHaveCount(0);
  await page.getByPlaceholder('Filter table: email, name, role…').fill('ADMIN');
  await expect(page.getByText('Showing 2 of 2')).toBeVisible();
});

const countLine = (page: Page) => page.getByText(/^Showing \d+ of \d+$/);

test('bulletins: create the next free Sundays, filter, open and delete', async ({ page, freshService }) => {
  await page.goto(freshService.baseURL + '/#/login');
  await register(page, person('Lu'));
  await openAdmin(page);
  // The workspace may already have made the coming Sunday's bulletin for the new administrator.
  await expect(countLine(page).or(page.getByText('No bulletins yet')).first()).toBeVisible();
  const before = await page.getByRole('row').count();
  const existing = Math.max(0, before - 1);
  const create = page.getByRole('button', { name: 'Create next Sunday' });
  const created = async () => {
    await create.click();
    await expect(page.getByRole('status')).toContainText('Created bulletin');
    await expect(create).toBeEnabled();
    return (await page.getByRole('status').textContent())!.replace('Created bulletin ', '');
  };
  const first = await created();
  const second = await created();
  const firstDate = new Date(`${first}T12:00:00`);
  expect(firstDate.getDay()).toBe(0);
  expect(Math.round((new Date(`${second}T12:00:00`).getTime() - firstDate.getTime()) / 86_400_000)).toBe(7);
  const total = existing + 2;
  await expect(countLine(page)).toHaveText(`Showing ${total} of ${total}`);

  await page.getByPlaceholder('Filter: date, status, scripture…').fill(second);
  await expect(countLine(page)).toHaveText(`Showing 1 of ${total}`);
  await page.getByRole('button', { name: 'Clear filters' }).click();
  const [year, month] = second.split('-');
  await page.getByRole('combobox', { name: 'Year' }).selectOption(year);
  await page.getByRole('combobox', { name: 'Month' }).selectOption(String(Number(month)));
  const rows = page.getByRole('row').filter({ hasText: `${year}-${month}-` });
  await expect(countLine(page)).toHaveText(`Showing ${await rows.count()} of ${total}`);
  await page.getByRole('button', { name: 'Clear filters' }).click();
  await expect(page.getByRole('button', { name: 'Clear filters' })).toHaveCount(0);

  const secondRow = page.getByRole('row').filter({ hasText: second });
  await expect(secondRow.getByRole('link', { name: 'Open' })).toHaveAttribute('href', /^#\/bulletin\?id=.+/);
  page.once('dialog', (dialog) => dialog.dismiss());
  await secondRow.getByRole('button', { name: 'Delete' }).click();
  await expect(countLine(page)).toHaveText(`Showing ${total} of ${total}`); // declined: nothing sent
  page.once('dialog', (dialog) => dialog.accept());
  await secondRow.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('status')).toHaveText(`Deleted bulletin ${second}`);
  await expect(countLine(page)).toHaveText(`Showing ${total - 1} of ${total - 1}`);
});

test('screenshots of both admin tabs in both themes', async ({ page, freshService }) => {
  await page.goto(freshService.baseURL + '/#/login');
  await register(page, person('Max'));
  await openAdmin(page);
  await page.getByRole('button', { name: 'Create next Sunday' }).click();
  await expect(page.getByRole('status')).toContainText('Created bulletin');
  for (const theme of ['light', 'dark'] as const) {
    await page.evaluate((value) => localStorage.setItem('theme', value), theme);
    await page.reload();
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
    await bulletinsTab(page).click();
    await expect(countLine(page)).toBeVisible();
    await page.screenshot({
      path: test.info().outputPath(`admin-bulletins-${theme}.png`),
      fullPage: true,
    });
    await usersTab(page).click();
    await expect(countLine(page)).toBeVisible();
    await page.screenshot({
      path: test.info().outputPath(`admin-users-${theme}.png`),
      fullPage: true,
    });
  }
});
