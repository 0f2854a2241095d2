// Nothing the user typed may be lost between the workspace and the service: announcement ids
// stay on their items, unsaved announcement texts survive other writes, live updates and a
// reload, dropped replacement slides stay dropped, and overlapping writes do not undo each other.
import { describe, expect, it } from 'vitest';
import type { AnnouncementItem } from '../record';
import { WorkspaceController } from './controller';
import { FakeClock, FakeService, FakeStream, FakeVisibility, memoryStore, settle } from './testing';

const MONDAY = new Date(2026, 6, 13, 9, 0).getTime();

const item = (id: string, title: string, category = 'general') => ({ id, sortOrder: 0, category, title, body: '' });

function setup(storage = memoryStore(), service?: FakeService, clock = new FakeClock(MONDAY)) {
  const svc = service ?? new FakeService(clock);
  const streams: FakeStream[] = [];
  const ws = new WorkspaceController({
    service: svc,
    clock,
    storage,
    visibility: new FakeVisibility(),
    canManage: () => true,
    accessToken: async () => 'token',
    openStream: () => {
      const stream = new FakeStream();
      streams.push(stream);
      return stream;
    },
  });
  return { clock, service: svc, storage, ws, streams };
}

/** What the announcement editor does on a commit: the list and the record in memory change. */
function editAnnouncement(ws: WorkspaceController, id: string, change: Partial<AnnouncementItem>) {
  const state = ws.getState();
  const edit = (items: readonly AnnouncementItem[]) => items.map((a) => (a.id === id ? { ...a, ...change } : a));
  ws.setAnnouncements(edit(state.announcementList));
  ws.updateRecord({ ...state.record!, announcements: edit(state.record!.announcements) });
}

async function openWith(fields: Record<string, unknown>) {
  const t = setup();
  const raw = t.service.add('2026-07-19', fields);
  await t.ws.open();
  return { ...t, id: raw.id };
}

describe('announcement ids', () => {
  it('the explicit save keeps each item on its own id when an emptied one is left out', async () => {
    const t = await openWith({
      announcements: [item('a', 'Picnic'), item('b', 'Choir'), item('x', 'Carols', 'theme:christmas')],
      hiddenSections: ['announcement:a'],
    });
    editAnnouncement(t.ws, 'a', { title: '' });
    await t.ws.explicitSave({}, true);
    const stored = t.service.records.get(t.id)!;
    expect((stored.announcements as AnnouncementItem[]).map((a) => [a.id, a.title])).toEqual([
      ['b', 'Choir'],
      ['x', 'Carols'],
    ]);
    expect(t.ws.getState().record!.hiddenSections).toEqual(['announcement:a']);
  });
});

describe('unsaved announcement texts', () => {
  const announcements = [item('a', 'Picnic'), item('b', 'Choir')];
  const titles = (t: { ws: WorkspaceController }) => t.ws.getState().announcementList.map((a) => a.title);

  it('survive the answer of another write', async () => {
    const t = await openWith({ announcements });
    editAnnouncement(t.ws, 'a', { title: 'Picnic moved' });
    t.ws.acceptRecord(await t.ws.patch({ familySectionOrder: ['birthday'] }));
    expect(titles(t)).toEqual(['Picnic moved', 'Choir']);
    expect(t.ws.getState().record!.announcements[0].title).toBe('Picnic moved');
  });

  it('survive a live update of another field', async () => {
    const t = await openWith({ announcements });
    editAnnouncement(t.ws, 'a', { title: 'Picnic moved' });
    await t.clock.advance(2000);
    const raw = t.service.records.get(t.id)!;
    Object.assign(raw, { verseOfWeek: 'from a colleague', updatedAt: '2026-07-13T10:00:00.000Z' });
    await t.ws.handleEvent({ type: 'updated', bulletinId: t.id, updatedAt: raw.updatedAt });
    expect(t.ws.getState().record!.verseOfWeek).toBe('from a colleague');
    expect(titles(t)).toEqual(['Picnic moved', 'Choir']);
  });

  it('survive a reload and are saved by the next Save', async () => {
    const t = await openWith({ announcements });
    editAnnouncement(t.ws, 'b', { body: 'Monday 7 pm' });
    t.ws.dispose();
    const again = setup(t.storage, t.service, t.clock);
    await again.ws.open();
    expect(again.ws.getState().announcementList.map((a) => a.body)).toEqual(['', 'Monday 7 pm']);
    await again.ws.explicitSave({}, true);
    expect((t.service.records.get(t.id)!.announcements as AnnouncementItem[])[1].body).toBe('Monday 7 pm');
  });
});

describe('dropped replacement slides', () => {
  it('a changed field drops its section replacement and text overrides on the service too', async () => {
    const t = await openWith({
      sectionPptxOverrides: { offering: 'blob-offering', birthday: 'blob-birthday' },
      slideTextOverrides: [
        { slide: 19, textIndex: 0, text: 'old total' },
        { slide: 24, textIndex: 0, text: 'kept' },
      ],
    });
    t.ws.setField('offeringTitheAmount', '4000.00');
    await t.clock.advance(1800);
    const stored = t.service.records.get(t.id)!;
    expect(stored.sectionPptxOverrides).toEqual({ birthday: 'blob-birthday' });
    expect(stored.slideTextOverrides).toEqual([{ slide: 24, textIndex: 0, text: 'kept' }]);
    await t.clock.advance(5000);
    expect(t.ws.getState().record!.sectionPptxOverrides).toEqual({ birthday: 'blob-birthday' });
  });
});

describe('overlapping writes', () => {
  it('writes of the same field family go one after the other; the write flag counts them', async () => {
    const t = await openWith({});
    t.service.holdPatches = true;
    const first = t.ws.patch({ customSlides: [{ id: 'c1', afterSectionId: 'welcome', title: '' }] });
    const second = t.ws.patch({
      customSlides: [
        { id: 'c1', afterSectionId: 'welcome', title: '' },
        { id: 'c2', afterSectionId: 'welcome', title: '' },
      ],
    });
    await settle();
    expect(t.service.count('patch')).toBe(1);
    t.service.releasePatches();
    await first;
    await settle();
    expect(t.ws.getState().writing).toBe(true);
    t.service.releasePatches();
    await second;
    expect(t.ws.getState().writing).toBe(false);
    expect((t.service.records.get(t.id)!.customSlides as unknown[]).length).toBe(2);
  });
});
