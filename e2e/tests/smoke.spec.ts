import { test, expect } from '../support/fixtures';

test('the interface is served and draws its first screen', async ({ page }) => {
  await page.goto('/');
  await expect(page.locator('#root')).not.toBeEmpty();
});
