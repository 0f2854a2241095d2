import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../api';
import type { Translate } from '../../i18n';
import { fixture } from '../../presentation/testing';
import { normaliseRecordOnLoad } from '../record';
import { WorkspaceController } from './controller';
import { editingOf } from './editing';
import { type SectionStoreBase, sectionSlidesSavedElsewhere, sectionSlideWrites } from './sectionSlides';
import { FakeClock, FakeService, FakeStream, FakeVisibility, memoryStore } from './testing';
import { ThemeStore } from './themeStore';

// Error texts show which code they came from.
const t = ((key: string) => (key.startsWith('errors.') ? `text of ${key.slice(7)}` : key)) as Translate;

async function setup() {
  const clock = new FakeClock(new Date(2026, 6, 13, 9, 0).getTime());
  const service = new FakeService(clock);
  const themes = new ThemeStore(async () => ({ templates: { outing: 'outing-v1' }, options: [] }));
  await themes.load();
  const ws = new WorkspaceController({
    service,
    clock,
    storage: memoryStore(),
    visibility: new FakeVisibility(),
    canManage: () => true,
    accessToken: async () => 'token',
    openStream: () => new FakeStream(),
    stores: () => ({ themeTemplates: themes.templates() ?? undefined }),
  });
  service.add('2026-07-19', { activitySelection: 'outing' });
  await ws.open();
  let uploads = 0;
  let failing = false;
  const assigned: [string, string | null][] = [];
  const base: SectionStoreBase = {
    upload: async () => `outing-v${++uploads + 1}`,
    patch: async (id, fields) => {
      if (failing) throw new ApiError(''); // a failure without a code of its own
      return normaliseRecordOnLoad(await service.patch(id, fields as Record<string, unknown>));
    },
    assignOptionTemplate: async (key, blobId) => void assigned.push([key, blobId]),
  };
  const announced = vi.fn();
  const options = { base, themes, announce: announced };
  const fail = () => void (failing = true);
  return { ws, service, themes, fail, assigned, announced, options, writes: sectionSlideWrites(ws, t, options) };
}

const pptx = () => new Uint8Array(fixture('pptxgenjs').bytes);

describe('section slides of an activity', () => {
  it('an edit saved in the panel stays: the window takes up the new template, and the next edit starts from it', async () => {
    const s = await setup();
    await s.writes.save('activities', pptx());
    expect(s.themes.templates()?.get('outing')).toBe('outing-v2');
    expect(s.ws.getState().record?.activityBlobId).toBe('outing-v2');
    expect(s.ws.getState().successLine).toBe('bulletin.editSlidesSaved');
    expect(s.announced).toHaveBeenCalledWith(expect.objectContaining({ sectionId: 'activities' }));
    await s.writes.upload('activities', new File([pptx()], 'camp.pptx'));
    expect(s.ws.getState().record?.activityBlobId).toBe('outing-v3');
    await s.writes.restore('activities');
    expect(s.assigned.at(-1)).toEqual(['outing', null]);
    expect(s.ws.getState().record?.activityBlobId ?? null).toBeNull();
  });

  it('a save announced by another window reads the template map again', async () => {
    const s = await setup();
    const load = vi.fn(async () => undefined);
    const id = s.ws.getState().record!.id;
    sectionSlidesSavedElsewhere(s.ws, { load })({ bulletinId: id, sectionId: 'activities', sectionPptxOverrides: {} });
    expect(load).toHaveBeenCalledWith(true);
    expect(s.ws.getState()).toMatchObject({ selectedSection: 'activities', successLine: 'bulletin.editSlidesSaved' });
  });
});

describe('the stepper menu and editors', () => {
  const editing = (s: Awaited<ReturnType<typeof setup>>) =>
    editingOf(s.ws, s.ws.getState(), {
      canManage: true,
      narrow: false,
      onSelect: () => undefined,
      translate: t,
      sectionSlides: s.options,
    })!;

  it.each([
    ['upload', (e: ReturnType<typeof editing>) => e.uploadSectionSlides!('offering', new File([pptx()], 'o.pptx'))],
    ['restore', (e: ReturnType<typeof editing>) => e.restoreSectionSlides!('offering')],
  ])('%s shows "Section slides saved" and selects the section', async (_, act) => {
    const s = await setup();
    await act(editing(s));
    expect(s.ws.getState()).toMatchObject({ selectedSection: 'offering', successLine: 'bulletin.editSlidesSaved' });
  });

  it.each([
    [
      'upload',
      'upload_failed',
      (e: ReturnType<typeof editing>) => e.uploadSectionSlides!('offering', new File([pptx()], 'o.pptx')),
    ],
    ['restore', 'restore_template_failed', (e: ReturnType<typeof editing>) => e.restoreSectionSlides!('offering')],
  ])('a failed %s reports %s', async (_, code, act) => {
    const s = await setup();
    s.fail();
    await expect(act(editing(s))).rejects.toBeInstanceOf(ApiError);
    expect(s.ws.getState().errorLine).toBe(`text of ${code}`);
  });
});
