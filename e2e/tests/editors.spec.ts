import { test, expect } from '../support/fixtures';
import {
  addUser,
  bulletinWrite,
  commit,
  freshPage,
  openSection,
  openWorkspace,
  registerAdmin,
  sectionAction,
  shot,
  signIn,
} from './editors/driver';

// Every section whose editor has controls of its own.
const EDITOR_SECTIONS = [
  'cover',
  'pre_service',
  'scripture',
  'offering',
  'birthday',
  'holiday_celebrations',
  'activities',
  'weekly_meetings',
  'staff_meeting',
  'rotation',
  'future_testimony',
  'service_roster',
  'doxology',
];

test('a manager fills every editor once and finds every value again from the service', async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, 'needs the real service');
  test.setTimeout(180_000);
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await openWorkspace(page);

  let editor = await openSection(page, 'cover');
  await editor.getByLabel('Service time', { exact: true }).fill('09:30');

  editor = await openSection(page, 'pre_service');
  await editor.getByLabel('Show chair name on slide', { exact: true }).check();
  await commit(editor.getByLabel('Chair name', { exact: true }), '王明');

  editor = await openSection(page, 'scripture');
  await editor.getByLabel('Book', { exact: true }).selectOption('诗篇 Psalms');
  await editor.getByLabel('Chapter', { exact: true }).selectOption('23');
  await editor.getByLabel('To', { exact: true }).selectOption('6');

  editor = await openSection(page, 'offering');
  await commit(editor.getByLabel('Last week offering date', { exact: true }), '06/07/2026');
  await commit(editor.getByLabel('Tithes amount', { exact: true }), '1,200.50');
  await commit(editor.getByLabel('Other offering amount', { exact: true }), '300');
  await expect(editor.getByTestId('offering-total')).toHaveText('1500.50');

  editor = await openSection(page, 'birthday');
  await editor.getByLabel('Birthday month', { exact: true }).selectOption('9');

  editor = await openSection(page, 'holiday_celebrations');
  await editor.getByLabel('Holiday this week', { exact: true }).selectOption('easter');

  editor = await openSection(page, 'activities');
  await editor.getByLabel('Activity this week', { exact: true }).selectOption('baptism');
  await commit(editor.getByLabel('Baptism announcement', { exact: true }), '9月6日主日');

  editor = await openSection(page, 'staff_meeting');
  await commit(editor.getByLabel('Staff meeting date', { exact: true }), '下主日(9/13/2026)');
  await commit(editor.getByLabel('Start time', { exact: true }), '1:00 pm');

  editor = await openSection(page, 'rotation');
  await commit(editor.getByLabel('Start month', { exact: true }), '10');
  await commit(editor.getByLabel('End month', { exact: true }), '12');

  editor = await openSection(page, 'future_testimony');
  await commit(editor.getByLabel('Testimony date', { exact: true }), '9/13');

  editor = await openSection(page, 'service_roster');
  await commit(editor.getByLabel('Today’s date', { exact: true }), '9/6');
  const today = editor.getByTestId('serviceRosterText');
  await commit(today.getByRole('textbox').first(), '李華');
  await commit(editor.getByLabel('Chair · Name', { exact: true }), '張三');
  await editor.getByLabel('Chair · Title', { exact: true }).selectOption('弟兄');
  const cleaning = editor.getByTestId('serviceRosterCleanNames');
  await cleaning.getByRole('button', { name: 'Add person' }).click();
  await commit(cleaning.getByRole('textbox').last(), '陳四');

  editor = await openSection(page, 'weekly_meetings');
  const layout = bulletinWrite(page, 'PATCH', (body) => body.weeklyMeetingVariant === 29);
  await editor.getByLabel('Weekly meeting layout', { exact: true }).selectOption('29');
  await layout;

  editor = await openSection(page, 'doxology');
  // The automatic save runs after 1.8 s of quiet and sends every automatically saved field.
  const autoSaved = bulletinWrite(page, 'PATCH', (b) => b.doxologyYoutubeVideoId === 'dQw4w9WgXcQ');
  await commit(editor.getByLabel('Doxology YouTube song link', { exact: true }), 'https://youtu.be/dQw4w9WgXcQ');
  await expect(editor.getByTestId('doxology-current')).toHaveText('Current song: dQw4w9WgXcQ');
  await autoSaved;

  // An announcement and a custom section are written through their own requests.
  const added = bulletinWrite(page, 'PUT');
  await sectionAction(page, 'weekly_meetings', 'Add announcement');
  await added;
  editor = page.getByTestId('section-editor');
  await expect(editor.getByLabel('Title', { exact: true })).toBeVisible();
  await commit(editor.getByLabel('Title', { exact: true }), '秋季退修會');
  await commit(editor.getByLabel('Body', { exact: true }), '請於本月底前報名');
  const saved = bulletinWrite(page, 'PUT');
  await editor.getByRole('button', { name: 'Save' }).click();
  await saved;

  const customAdded = bulletinWrite(page, 'PATCH', (body) => Array.isArray(body.customSlides));
  await sectionAction(page, 'welcome', 'Add a section after this');
  await customAdded;
  editor = page.getByTestId('section-editor');
  const renamed = bulletinWrite(page, 'PATCH', (body) => JSON.stringify(body.customSlides).includes('新朋友'));
  await commit(editor.getByLabel('Section name', { exact: true }), '歡迎新朋友');
  await renamed;
  const body = bulletinWrite(page, 'PATCH', (b) => JSON.stringify(b.customSlides).includes('會後'));
  await commit(editor.getByLabel('Content', { exact: true }), '會後請留步\n一同用餐');
  await body;

  await page.context().close();

  // A new browser has no local draft: whatever shows now came from the service.
  const again = await freshPage(browser, freshService.baseURL);
  await signIn(again, admin);
  await openWorkspace(again);
  const expectValue = async (section: string, label: string, value: string) => {
    const shown = await openSection(again, section);
    await expect(shown.getByLabel(label, { exact: true })).toHaveValue(value);
  };
  await expectValue('cover', 'Service time', '09:30');
  await expectValue('pre_service', 'Chair name', '王明');
  await expectValue('scripture', 'Book', '诗篇 Psalms');
  await expectValue('scripture', 'Chapter', '23');
  await expectValue('scripture', 'From', '1');
  await expectValue('scripture', 'To', '6');
  await expectValue('offering', 'Tithes amount', '1,200.50');
  await expect(again.getByTestId('offering-total')).toHaveText('1500.50');
  await expectValue('birthday', 'Birthday month', '9');
  await expectValue('holiday_celebrations', 'Holiday this week', 'easter');
  await expectValue('activities', 'Activity this week', 'baptism');
  await expectValue('activities', 'Baptism announcement', '9月6日主日');
  await expectValue('staff_meeting', 'Staff meeting date', '下主日(9/13/2026)');
  await expectValue('staff_meeting', 'Start time', '1:00 pm');
  await expectValue('rotation', 'End month', '12');
  await expectValue('future_testimony', 'Testimony date', '9/13');
  await expectValue('service_roster', 'Today’s date', '9/6');
  await expectValue('service_roster', 'Chair · Name', '張三');
  await expectValue('service_roster', 'Chair · Title', '弟兄');
  const roster = again.getByTestId('section-editor');
  await expect(roster.getByTestId('serviceRosterText').getByRole('textbox').first()).toHaveValue('李華');
  await expect(roster.getByTestId('serviceRosterCleanNames').getByRole('textbox').last()).toHaveValue('陳四');
  await expectValue('weekly_meetings', 'Weekly meeting layout', '29');
  await expectValue('doxology', 'Doxology YouTube song link', 'dQw4w9WgXcQ');
  const announcement = again.getByTestId('stepper').locator('.stepper__entry', { hasText: '秋季退修會' });
  await announcement.click();
  await expect(again.getByTestId('section-editor').getByLabel('Body', { exact: true })).toHaveValue('請於本月底前報名');
  await again.getByTestId('stepper').locator('.stepper__entry', { hasText: '歡迎新朋友' }).click();
  await expect(again.getByTestId('section-editor').getByLabel('Content', { exact: true })).toHaveValue(
    '會後請留步\n一同用餐',
  );
});

test('a weekly-meeting template that is not a presentation is refused and nothing is stored', async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, 'needs the real service');
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await openWorkspace(page);
  const uploads: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/v1/uploads') || request.method() === 'PATCH') uploads.push(request.url());
  });
  const editor = await openSection(page, 'weekly_meetings');
  await editor.getByTestId('meeting-template-file').setInputFiles({
    name: 'Autumn.pptx',
    mimeType: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
    buffer: Buffer.from('this is a text file, not a presentation'),
  });
  await expect(page.getByText('Please upload a valid .pptx file with intact slide structure')).toBeVisible();
  await expect(editor.getByLabel('Weekly meeting layout', { exact: true }).locator('option')).toHaveCount(3);
  expect(uploads).toEqual([]);
});

test('a worship-team member sees every editor and can change nothing', async ({ browser, freshService }) => {
  test.skip(!freshService.real, 'needs the real service');
  const admin = await registerAdmin(freshService);
  // The manager opens the week first, so the bulletin exists for the reader.
  const manager = await freshPage(browser, freshService.baseURL);
  await signIn(manager, admin);
  await openWorkspace(manager);
  await manager.context().close();

  const member = addUser(freshService, 'singer@ellenvale.test', 'worship_team');
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, member);
  await openWorkspace(page);
  await expect(page.getByTestId('stepper').locator('.stepper__more')).toHaveCount(0);
  await expect(page.getByTestId('stepper').locator('.stepper__handle')).toHaveCount(0);
  const writes: string[] = [];
  page.on('request', (r) => ['PATCH', 'PUT', 'POST'].includes(r.method()) && writes.push(r.url()));
  for (const section of EDITOR_SECTIONS) {
    const editor = await openSection(page, section);
    const controls = editor.locator('input:not([type=file]), select, textarea');
    expect(await controls.count(), section).toBeGreaterThan(0);
    for (const control of await controls.all()) await expect(control, section).toBeDisabled();
    await expect(editor.getByRole('button'), section).toHaveCount(0);
  }
  expect(writes.filter((url) => url.includes('/v1/bulletins'))).toEqual([]);
});

for (const language of ['en', 'zh-TW']) {
  test(`every editor drawn in ${language}`, async ({ browser, freshService }) => {
    test.skip(!freshService.real, 'needs the real service');
    const admin = await registerAdmin(freshService);
    const page = await freshPage(browser, freshService.baseURL);
    await signIn(page, admin);
    await page.evaluate((lang) => localStorage.setItem('locale', lang), language);
    await openWorkspace(page);
    await page.reload();
    for (const section of EDITOR_SECTIONS) {
      await openSection(page, section);
      await shot(page, `editor-${language}-${section}`);
    }
  });
}
