// The slide view against stored screenshots of representative slides. Beside every reference
// lies the office suite's rendering of the same slide (`*-office.png`, made by
// e2e/slides/make-fixtures.mjs) for a person to compare; the test compares only our own drawing.
import { expect, test } from '@playwright/test';
import { startHarness, type Harness } from '../slides/harness-server';
import { CHURCH_SLIDES, SAMPLE_SLIDES } from '../slides/sample-slides.mjs';

let harness: Harness;
test.beforeAll(async () => {
  harness = await startHarness();
});
test.afterAll(async () => harness?.close());

const cases = [
  ...SAMPLE_SLIDES.map((name, i) => ({ name, deck: 'sample.pptx', position: i + 1 })),
  // The church's template composed for a fully filled bulletin.
  ...CHURCH_SLIDES.map(({ name, position }) => ({ name: `church-${name}`, deck: 'church.pptx', position })),
];

for (const { name, deck, position } of cases) {
  test(`slide "${name}" draws like its reference`, async ({ page }) => {
    await page.goto(harness.url(`/e2e/slides/fixtures/${deck}`, position));
    await page.locator('body[data-ready="true"]').waitFor();
    await expect(page.locator('.slide-frame')).toHaveScreenshot(`${name}.png`, { maxDiffPixelRatio: 0.01 });
  });
}

test.describe('editing in place', () => {
  const calls = (page: import('@playwright/test').Page, name: string) =>
    page.evaluate(
      (n) =>
        (window as unknown as { slideCalls: unknown[][] }).slideCalls.filter((c) => c[0] === n).map((c) => c.slice(1)),
      name,
    );

  test('a click puts the caret where it lands; Ctrl+Enter commits the typed text once', async ({ page }) => {
    await page.goto(harness.url('/e2e/slides/fixtures/sample.pptx', 1, true));
    await page.locator('body[data-ready="true"]').waitFor();
    // Between "Sunday" and " Service".
    const title = page.getByText('Sunday Service');
    const box = (await title.boundingBox())!;
    await page.mouse.click(box.x + box.width * 0.5 - 12, box.y + box.height / 2);
    const editor = page.getByRole('textbox');
    await expect(editor).toBeFocused();
    await page.keyboard.type('!');
    // The caret was reported where the click put it, then after the typed character.
    await expect
      .poll(async () => ((await calls(page, 'textSelection')) as [{ start: number; end: number }][]).map((c) => c[0].start))
      .toEqual(expect.arrayContaining([0, 6, 7]));
    await page.keyboard.press('Control+Enter');
    await expect(editor).toHaveCount(0);
    expect(await calls(page, 'shapeText')).toEqual([[0, { text: 'Sunday! Service' }]]);
    await expect(page.getByText('Sunday! Service')).toBeVisible();
    await page.screenshot({ path: test.info().outputPath('after-edit.png') });
  });

  test('the frame of a selected picture resizes from its handles', async ({ page }) => {
    await page.goto(harness.url('/e2e/slides/fixtures/sample.pptx', 3, true));
    await page.locator('body[data-ready="true"]').waitFor();
    const picture = page.locator('.slide-image').nth(1);
    const start = (await picture.boundingBox())!;
    await page.mouse.click(start.x + start.width / 2, start.y + start.height / 2);
    const handle = page.locator('[data-handle="se"]');
    await expect(handle).toBeVisible();
    await page.screenshot({ path: test.info().outputPath('selected.png') });
    const h = (await handle.boundingBox())!;
    const [x, y] = [h.x + h.width / 2, h.y + h.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 96, y - 54, { steps: 4 });
    await page.mouse.up();
    const [[id, resized]] = (await calls(page, 'resize')) as [[number, Record<string, number>]];
    expect(id).toBeGreaterThan(0);
    // 96 px of a 960 px slide is 10 %; 54 px of 540 px is 10 %.
    expect(resized.widthPct).toBeCloseTo((start.width - 96) / 9.6, 1);
    expect(resized.heightPct).toBeCloseTo((start.height - 54) / 5.4, 1);
  });
});
