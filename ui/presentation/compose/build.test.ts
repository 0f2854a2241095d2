import { describe, expect, it, vi } from 'vitest';
import type { BulletinRecord } from '../../bulletin/record/index';
import { textDeck } from '../fixtures/handmade';
import { OpenPackage } from '../package';
import { listSlides } from '../slides';
import { churchDeps, testBulletin } from '../testing/composition';
import { buildBulletinDownload, buildDeckAndPlan, loadSectionPackages, type DownloadMode } from './build';
import { compositionFingerprint } from './fingerprint';
import { clearThemeTemplateCache } from './themeCache';

const count = async (file: { bytes: Uint8Array }) => listSlides(await OpenPackage.open(file.bytes)).length;
const FAMILY = [
  'family_time',
  'offering',
  'birthday',
  'weekly_meetings',
  'staff_meeting',
  'rotation',
  'future_testimony',
  'service_roster',
  'special_reports',
  'theme:thanks',
  'theme:special-offering',
  'theme:celebration',
  'verse_of_week',
];
const announcement = { id: 'a1', title: 'Picnic', body: 'Saturday', category: 'general' };

describe('downloads', { timeout: 120_000 }, () => {
  it.each<[DownloadMode, Record<string, unknown>, number[], string]>([
    ['full', { hiddenSections: ['communion'] }, [], '周报 2026-06-14.pptx'],
    ['announcements', { announcements: [announcement] }, [], '周报 2026-06-14 公告.pptx'],
    ['family', {}, [], '周报 2026-06-14 大家庭时间.pptx'],
    ['custom', {}, [1, 3, 3.7, -2, Number.NaN], '周报 2026-06-14 本周重要事项.pptx'],
  ])('%s: named by mode with the slides it keeps', async (mode, fields, keep, name) => {
    const b = testBulletin(fields);
    const file = await buildBulletinDownload(b, churchDeps(), mode, keep);
    expect(file.name).toBe(name);
    const { plan } = await buildDeckAndPlan(b, churchDeps());
    const expected = {
      full: plan.totalSlides - 4,
      announcements: 1,
      family: plan.slides.filter((s) => new Set(FAMILY).has(s.sectionId)).length,
      custom: 2,
    }[mode];
    expect(await count(file)).toBe(expected);
  });

  it.each<[DownloadMode, Record<string, unknown>, number[], string]>([
    [
      'announcements',
      { announcements: [{ ...announcement, category: 'theme:thanks' }] },
      [],
      'download_no_announcements',
    ],
    [
      'family',
      { hiddenSections: FAMILY.concat('department_reports', 'announcements_group') },
      [],
      'download_no_family_slides',
    ],
    ['custom', {}, [], 'download_no_slides_selected'],
    ['custom', {}, [0, -1, Number.NaN], 'download_no_slides_selected'],
    ['custom', {}, [999], 'download_no_slides_selected'],
  ])('%s with %j fails with %s', async (mode, fields, keep, code) => {
    await expect(buildBulletinDownload(testBulletin(fields), churchDeps(), mode, keep)).rejects.toThrow(code);
  });
});

describe('section packages', () => {
  it('passes over packages that are malformed or fail to load, and fetches a theme once', async () => {
    clearThemeTemplateCache();
    const warn = vi.fn();
    const fetchThemeTemplate = vi.fn(async () => textDeck(1));
    const deps = { ...churchDeps({ good: textDeck(2), bad: new Uint8Array([1, 2, 3]) }), warn, fetchThemeTemplate };
    const ids = new Map([
      ['message', 'good'],
      ['offering', 'bad'],
      ['cover', 'missing'],
      ['holiday_celebrations', 'template:theme:christmas'],
    ]);
    const loaded = await loadSectionPackages(ids, deps);
    expect([...loaded.keys()]).toEqual(['message', 'holiday_celebrations']);
    expect(warn.mock.calls.map(([m]) => m).sort()).toEqual([
      'bulletin section pptx cover (missing) failed to load',
      'bulletin section pptx offering (bad) is malformed, using template',
    ]);
    await loadSectionPackages(ids, deps);
    expect(fetchThemeTemplate).toHaveBeenCalledTimes(1);
  });
});

describe('composition fingerprint', () => {
  const base = testBulletin({ announcements: [announcement] });
  it.each<[string, (b: BulletinRecord) => void]>([
    ['weekly layout template', (b) => (b.weeklyMeetingTemplateId = 'tpl')],
    ['clean names', (b) => (b.serviceRosterCleanNames = '甲')],
    ['service date', (b) => (b.serviceDate = '2026-06-21')],
    ['service time', (b) => (b.serviceTime = '09:30')],
    ['scripture', (b) => (b.scriptureReference = '3:16')],
    ['pre-service name shown', (b) => (b.showPreServiceChairName = true)],
    ['pre-service names', (b) => (b.preServiceChairNames = '林')],
    ['birthday month', (b) => (b.birthdayMonth = '7')],
    ['birthday names', (b) => (b.birthdayNames = '{"6":"甲"}')],
    ['verse', (b) => (b.verseOfWeek = 'v')],
    ['meeting variant', (b) => (b.weeklyMeetingVariant = 30)],
    ['hidden sections', (b) => (b.hiddenSections = ['cover'])],
    ['family order', (b) => (b.familySectionOrder = ['birthday'])],
    ['custom sections', (b) => (b.customSlides = [{ id: 'c', afterSectionId: 'cover', title: 't' }])],
    ['holiday', (b) => (b.holidayCelebration = 'easter')],
    ['activity template', (b) => (b.activityBlobId = 'blob')],
    ['worship lyrics', (b) => (b.worshipLyricsPptxBlobId = 'blob')],
    ['section packages', (b) => (b.sectionPptxOverrides = { message: 'blob' })],
    ['offering date', (b) => (b.lastWeekOfferingDate = '01/01/2027')],
    ['staff meeting time', (b) => (b.staffMeetingStartTime = '1 pm')],
    ['rotation months', (b) => (b.rotationStartMonth = '1')],
    ['roster chair', (b) => (b.serviceRosterChair = '甲')],
    ['baptism text', (b) => (b.baptismText = 'x')],
    ['text overrides', (b) => (b.slideTextOverrides = [{ slide: 1, textIndex: 0, text: 'x' }])],
    ['announcement body', (b) => (b.announcements[0].body = 'Sunday')],
    ['announcement category', (b) => (b.announcements[0].category = 'theme:thanks')],
    ['offering amount', (b) => (b.offeringOtherAmount = '1')],
    ['testimony date', (b) => (b.testimonyShareDate = '9/9')],
    ['doxology video', (b) => (b.doxologyYoutubeVideoId = 'Pq3mZ8xK2aB')],
  ])('changes with the %s', (_, change) => {
    const changed = structuredClone(base);
    change(changed);
    expect(compositionFingerprint(changed)).not.toBe(compositionFingerprint(base));
  });

  it('stays the same for fields the deck does not show', () => {
    const changed = structuredClone(base);
    changed.messagePastorEmail = 'pastor@example.org';
    changed.status = 'final';
    changed.updatedAt = '2026-06-14T10:00:01.000Z'; // every automatic save's answer
    changed.hiddenSections = [...changed.hiddenSections].reverse();
    expect(compositionFingerprint(changed)).toBe(compositionFingerprint(base));
  });
});
