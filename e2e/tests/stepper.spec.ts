import { test, expect } from '../support/fixtures';
import {
  bulletinWrite,
  freshPage,
  openWorkspace,
  registerAdmin,
  sectionAction,
  shot,
  signIn,
  stepperRow,
} from './editors/driver';

test('hiding the testimony week sends its mirror flag and shows it as hidden', async ({ browser, freshService }) => {
  test.skip(!freshService.real, 'needs the real service');
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await openWorkspace(page);
  const hidden = bulletinWrite(page, 'PATCH', (body) => Array.isArray(body.hiddenSections));
  // Every write of the bulletin, to check that one hide is one PATCH (the automatic save must
  // not send the same change again once the direct write is answered).
  const patches: unknown[] = [];
  page.on('request', (r) => {
    if (r.method() === 'PATCH' && /\/v1\/bulletins\/[^/?]+$/.test(r.url())) patches.push(r.postDataJSON());
  });
  await stepperRow(page, 'testimony_week').click({ button: 'right' });
  await expect(page.getByTestId('section-menu')).toBeVisible();
  await shot(page, 'stepper-menu');
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('section-menu')).toHaveCount(0);
  await sectionAction(page, 'testimony_week', 'Hide section');
  const request = (await hidden).request().postDataJSON();
  expect(request).toEqual({
    hiddenSections: ['testimony_week'],
    skipTestimonyWeek: true,
    skipDepartmentReports: false,
  });
  await expect(stepperRow(page, 'testimony_week')).toHaveClass(/is-hidden/);
  await page.waitForTimeout(3500); // longer than the automatic save's pause
  expect(patches).toHaveLength(1);

  // Showing one family section brings the family time back with it.
  await sectionAction(page, 'family_time', 'Hide section');
  await expect(stepperRow(page, 'birthday')).toHaveClass(/is-hidden/);
  await sectionAction(page, 'offering', 'Show section');
  await expect(stepperRow(page, 'family_time')).not.toHaveClass(/is-hidden/);
  await expect(stepperRow(page, 'offering')).not.toHaveClass(/is-hidden/);
  await expect(stepperRow(page, 'birthday')).toHaveClass(/is-hidden/);
});

test('a reordered family time survives a reload, by pointer and by keyboard', async ({ browser, freshService }) => {
  test.skip(!freshService.real, 'needs the real service');
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await openWorkspace(page);
  const peers = page.getByTestId('stepper').locator('.stepper__peers > li');
  const order = () => peers.evaluateAll((rows) => rows.map((row) => row.getAttribute('data-section-id')));
  const before = await order();
  expect(before.slice(0, 2)).toEqual(['offering', 'birthday']);

  // Keyboard: pick up "Verse of the week", move it up twice, drop.
  const saved = bulletinWrite(page, 'PATCH', (body) => Array.isArray(body.familySectionOrder));
  const handle = stepperRow(page, 'verse_of_week').locator('.stepper__handle');
  await handle.focus();
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Space');
  await saved;

  // Pointer: drag "Birthdays" above "Offering".
  const pointerSaved = bulletinWrite(page, 'PATCH', (body) => Array.isArray(body.familySectionOrder));
  const from = await stepperRow(page, 'birthday').locator('.stepper__handle').boundingBox();
  const to = await stepperRow(page, 'offering').boundingBox();
  await page.mouse.move(from!.x + from!.width / 2, from!.y + from!.height / 2);
  await page.mouse.down();
  await page.mouse.move(from!.x + 5, to!.y + 4, { steps: 8 });
  await page.mouse.up();
  await pointerSaved;

  const after = await order();
  const verseAt = before.indexOf('verse_of_week');
  const expected = [...before];
  expected.splice(verseAt, 1);
  expected.splice(verseAt - 2, 0, 'verse_of_week');
  expected.splice(expected.indexOf('birthday'), 1);
  expected.unshift('birthday');
  expect(after).toEqual(expected);
  await page.context().close();

  const again = await freshPage(browser, freshService.baseURL);
  await signIn(again, admin);
  await openWorkspace(again);
  await expect
    .poll(() =>
      again
        .getByTestId('stepper')
        .locator('.stepper__peers > li')
        .evaluateAll((rows) => rows.map((r) => r.getAttribute('data-section-id'))),
    )
    .toEqual(expected);
});
