// The slide view against stored screenshots of representative slides. Beside every reference
// lies the office suite's rendering of the same slide (`*-libreoffice.png`, made by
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
