import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect } from '../support/fixtures';
import { repoRoot } from '../support/service';
import { freshPage, openSection, openWorkspace, registerAdmin, shot, signIn } from './editors/driver';
import { expectNoCredentials, invitePage, linkInLatestMail } from './invitations/driver';

const deck = readFileSync(join(repoRoot, 'ui/presentation/fixtures/pptxgenjs.pptx'));
const file = (name: string, buffer: Buffer = Buffer.from(name)) => ({ name, mimeType: 'application/octet-stream', buffer });

test('the pastor fills the verse through the mailed link and the manager sees it live', async ({ browser, freshService }) => {
  test.skip(!freshService.real, 'needs the real service');
  test.setTimeout(120_000);
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await signIn(page, admin);
  await openWorkspace(page);
  const editor = await openSection(page, 'verse_of_week');

  // Blanks only: nothing is sent.
  await editor.getByTestId('verse-email').fill('   ');
  await expect(editor.getByTestId('verse-send')).toBeDisabled();
  await editor.getByTestId('verse-email').fill('pastor@ellenvale.test');
  await editor.getByTestId('verse-send').click();
  await expect(editor.getByTestId('invite-sent')).toHaveText('Invite email sent to pastor@ellenvale.test');
  const shown = await editor.getByTestId('invite-link-url').inputValue();
  const mailed = await linkInLatestMail(freshService, '/invite/verse');
  expect(mailed).toBe(shown);

  await editor.getByTestId('invite-link-copy').click();
  await expect(editor.getByTestId('invite-link-copy')).toHaveText('Link copied');
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(mailed);
  await shot(page, 'verse-editor-en');

  // Opened in the same browser, where the manager's session is stored.
  const { page: invitee, requests } = await invitePage(page.context(), mailed);
  await expect(invitee.getByRole('heading', { name: 'Fill in verse of the week' })).toBeVisible();
  await expect(invitee.getByTestId('invite-verse-submit')).toHaveText('Submit verse');
  await expect(invitee.getByTestId('invite-verse-submit')).toBeDisabled();
  await invitee.getByTestId('invite-verse').fill('  The Lord is my shepherd; I shall not want. (Psalm 23:1)  ');
  await invitee.getByTestId('invite-verse-submit').click();
  await expect(invitee.getByTestId('invite-success')).toHaveText(
    'Verse saved to bulletin slide 35. You can reopen this same link anytime to edit.',
  );
  await shot(invitee, 'verse-invite-en');
  // The manager's window follows through the live update.
  await expect(editor.getByTestId('verse-text')).toHaveValue('The Lord is my shepherd; I shall not want. (Psalm 23:1)');

  await invitee.reload();
  await expect(invitee.getByTestId('invite-verse-submit')).toHaveText('Save changes');
  await expectNoCredentials(requests);

  // The verse link opened as an upload page is refused.
  await invitee.goto(mailed.replace('/invite/verse', '/invite/message'));
  await expect(invitee.getByTestId('invite-error')).toHaveText('This invite link is for another part of the bulletin');
  await expect(invitee.getByTestId('invite-files-input')).toHaveCount(0);

  // Clearing the address forgets the link.
  await editor.getByTestId('verse-clear').click();
  await expect(page.getByText('Pastor email cleared.', { exact: false })).toBeVisible();
  await expect(editor.getByTestId('invite-link-verse_of_week')).toHaveCount(0);

  // Traditional Chinese.
  await invitee.evaluate(() => localStorage.setItem('locale', 'zh-TW'));
  await invitee.goto(mailed);
  await expect(invitee.getByRole('heading', { name: '填寫本週金句' })).toBeVisible();
  await shot(invitee, 'verse-invite-zh-TW');
  await page.reload();
  const zhEditor = await openSection(page, 'verse_of_week');
  await expect(zhEditor.getByText('本週金句', { exact: true })).toBeVisible();
  await shot(page, 'verse-editor-zh-TW');
});

test('the preacher uploads files through the link: types checked first, one request at a time, a failure stops the rest', async ({
  browser,
  freshService,
}) => {
  test.skip(!freshService.real, 'needs the real service');
  test.setTimeout(120_000);
  const admin = await registerAdmin(freshService);
  const page = await freshPage(browser, freshService.baseURL);
  await signIn(page, admin);
  await openWorkspace(page);
  const editor = await openSection(page, 'message');
  await editor.getByTestId('message-email').fill('preacher@ellenvale.test');
  await editor.getByTestId('message-send').click();
  await expect(editor.getByTestId('invite-sent')).toHaveText('Invite email sent to preacher@ellenvale.test');
  const link = await linkInLatestMail(freshService, '/invite/message');

  const { page: invitee, requests } = await invitePage(page.context(), link);
  await expect(invitee.getByRole('heading', { name: 'Sunday message attachments' })).toBeVisible();
  await expect(invitee.getByText('No file uploaded yet.', { exact: false })).toBeVisible();
  const uploads = () => requests.filter((r) => r.method() === 'POST' && r.url().endsWith('/pptx'));

  // An executable among the chosen files: nothing is sent.
  await invitee.getByTestId('invite-files-input').setInputFiles([file('setup.exe'), file('handout.pdf')]);
  await expect(invitee.getByText('2 file(s) selected')).toBeVisible();
  await invitee.getByTestId('invite-upload').click();
  await expect(invitee.getByTestId('invite-action-error')).toHaveText(
    'Unsupported file type. Please upload PPT, Word, PDF, TXT, or a common image',
  );
  expect(uploads()).toHaveLength(0);

  // The second of three fails: the third never leaves, the first stays uploaded.
  let inFlight = 0;
  let overlapped = false;
  let seen = 0;
  await invitee.route('**/section-invite/*/pptx', async (route) => {
    if (route.request().method() !== 'POST') return route.continue();
    seen += 1;
    if (seen === 2) return route.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"upload_failed"}' });
    inFlight += 1;
    overlapped ||= inFlight > 1;
    const response = await route.fetch();
    inFlight -= 1;
    return route.fulfill({ response });
  });
  await invitee.getByTestId('invite-files-input').setInputFiles([file('one.pdf'), file('two.docx'), file('three.txt')]);
  await invitee.getByTestId('invite-upload').click();
  await expect(invitee.getByTestId('invite-action-error')).toHaveText('Upload failed — check your network');
  expect(seen).toBe(2);

  // Three good files: three requests, one after another.
  seen = 10;
  const before = uploads().length;
  await invitee.getByTestId('invite-files-input').setInputFiles([file('notes.docx'), file('sermon.pptx', deck), file('map.png')]);
  await invitee.getByTestId('invite-upload').click();
  await expect(invitee.getByTestId('invite-success')).toHaveText(
    'Files uploaded. PPT was appended after the message slide; other attachments were saved.',
  );
  expect(uploads().length - before).toBe(3);
  expect(overlapped).toBe(false);
  const list = invitee.getByTestId('invite-files');
  await expect(list.locator('li')).toHaveCount(4);
  await expect(list.locator('li', { hasText: 'sermon.pptx' })).toContainText('Slide append');
  await shot(invitee, 'message-invite-en');
  await expectNoCredentials(requests);

  // The manager's editor shows the files, the badge and the appended slides.
  await expect(editor.getByTestId('message-file')).toHaveCount(4);
  await expect(editor.getByTestId('message-file').filter({ hasText: 'sermon.pptx' })).toContainText('Slide append');
  await expect(editor.getByTestId('message-slide').first()).toBeVisible();
  await shot(page, 'message-editor-en');

  // Deleting the appended deck through the link clears it for both.
  await list.locator('li', { hasText: 'sermon.pptx' }).getByRole('button', { name: 'Delete' }).click();
  await expect(invitee.getByTestId('invite-success')).toHaveText('Attachment deleted.');
  await expect(editor.getByTestId('message-file')).toHaveCount(3);
  await expect(editor.getByText('No preview yet')).toBeVisible();

  // The generic page of the same link offers one presentation.
  await invitee.goto(link.replace('/invite/message', '/invite/bulletin-section'));
  await expect(invitee.getByText('Choose PPT file')).toBeVisible();
  await invitee.getByTestId('invite-file-input').setInputFiles([file('cover.pptx', deck)]);
  await invitee.getByTestId('invite-upload').click();
  await expect(invitee.getByTestId('invite-success')).toHaveText(
    'Saved. Reopen this same link anytime to download, add/remove attachments, or change the appended PPT.',
  );
  await expect(invitee.getByText('Choose a new file to change the appended slides')).toBeVisible();
  await shot(invitee, 'section-invite-en');

  await invitee.evaluate(() => localStorage.setItem('locale', 'zh-TW'));
  await invitee.goto(link);
  await expect(invitee.getByRole('heading', { name: '主日信息附件' })).toBeVisible();
  await shot(invitee, 'message-invite-zh-TW');
  await invitee.goto(link.replace('/invite/message', '/invite/bulletin-section'));
  await expect(invitee.getByText('選擇新檔案以更換附加的投影片')).toBeVisible();
  await shot(invitee, 'section-invite-zh-TW');
  await page.evaluate(() => localStorage.setItem('locale', 'zh-TW'));
  await page.reload();
  await openSection(page, 'message');
  await shot(page, 'message-editor-zh-TW');
});
