import { describe, expect, it } from 'vitest';
import { ApiError } from '../../api';
import { compositionFingerprint } from '../../presentation';
import { DRAFT_PREFIX } from './drafts';
import { WorkspaceController } from './controller';
import { FakeClock, FakeService, FakeStream, FakeVisibility, memoryStore } from './testing';

const MONDAY = new Date(2026, 6, 13, 9, 0).getTime();

function setup(
  options: { now?: number; manage?: boolean; storage?: ReturnType<typeof memoryStore>; signedIn?: boolean } = {},
) {
  const clock = new FakeClock(options.now ?? MONDAY);
  const service = new FakeService(clock);
  const storage = options.storage ?? memoryStore();
  const visibility = new FakeVisibility();
  const streams: FakeStream[] = [];
  const ws = new WorkspaceController({
    service,
    clock,
    storage,
    visibility,
    canManage: () => options.manage ?? true,
    accessToken: async () => (options.signedIn === false ? null : 'token'),
    openStream: () => {
      const stream = new FakeStream();
      streams.push(stream);
      return stream;
    },
  });
  const patches = () => service.calls.filter((c) => c.method === 'patch');
  return { clock, service, storage, visibility, streams, ws, patches };
}

async function type(t: ReturnType<typeof setup>, texts: string[], gapMs: number) {
  for (const text of texts) {
    t.ws.setField('verseOfWeek', text);
    await t.clock.advance(gapMs);
  }
}

describe('opening the workspace', () => {
  it.each([
    ['on a Sunday, that same day', new Date(2026, 6, 12, 22, 0), '2026-07-12'],
    ['on a Monday, the following Sunday', new Date(2026, 6, 13, 0, 30), '2026-07-19'],
  ])('creates the coming Sunday %s', async (_, now, date) => {
    const t = setup({ now: now.getTime() });
    t.service.add('2026-07-05');
    await t.ws.open();
    expect(t.ws.getState()).toMatchObject({ loading: false, errorLine: null });
    expect(t.ws.getState().record?.serviceDate).toBe(date);
  });

  it('takes the record another manager created a moment earlier', async () => {
    const t = setup();
    t.service.create = async (serviceDate: string) => {
      t.service.add(serviceDate);
      throw new ApiError('bulletin_exists', 409);
    };
    await t.ws.open();
    expect(t.ws.getState().errorLine).toBeNull();
    expect(t.ws.getState().record?.serviceDate).toBe('2026-07-19');
  });

  it('prefers the address id; a viewer creates nothing', async () => {
    const t = setup({ manage: false });
    const old = t.service.add('2026-07-05');
    t.service.add('2026-06-28');
    await t.ws.open(old.id);
    expect(t.ws.getState().record?.id).toBe(old.id);
    await t.ws.open('missing');
    expect(t.service.count('create')).toBe(0);
    expect(t.ws.getState().record?.serviceDate).toBe('2026-07-05');
  });

  it('shows a failure of the list in the error line', async () => {
    const t = setup();
    t.service.list = async () => {
      throw new ApiError('api_unavailable', 503);
    };
    await t.ws.open();
    expect(t.ws.getState()).toMatchObject({ loading: false, errorLine: 'api_unavailable', record: null });
  });

  it('creates next week after the three Sundays that exist', async () => {
    const t = setup();
    for (const date of ['2026-07-19', '2026-07-26', '2026-08-02']) t.service.add(date);
    await t.ws.open();
    await t.ws.createNext();
    expect(t.ws.getState()).toMatchObject({ successLine: 'bulletin.created', stepIndex: 0 });
    expect(t.ws.getState().record?.serviceDate).toBe('2026-08-09');
  });
});

describe('automatic save', () => {
  it('sends one PATCH 1800 ms after the last of ten keystrokes', async () => {
    const t = setup();
    await t.ws.open();
    await type(
      t,
      Array.from({ length: 10 }, (_, i) => 'v'.repeat(i + 1)),
      1000,
    );
    expect(t.patches()).toHaveLength(0);
    await t.clock.advance(799);
    expect(t.patches()).toHaveLength(0);
    await t.clock.advance(1);
    expect(t.patches()).toHaveLength(1);
    expect(t.patches()[0].body).toEqual({ verseOfWeek: 'vvvvvvvvvv' });
    expect(t.ws.getState().record?.updatedAt).toBe(t.service.records.get(t.ws.getState().selectedId!)!.updatedAt);
  });

  it('does not apply an answer overtaken by typing, and saves again', async () => {
    const t = setup();
    await t.ws.open();
    t.service.holdPatches = true;
    t.ws.setField('verseOfWeek', 'first');
    await t.clock.advance(1800);
    expect(t.ws.getState()).toMatchObject({ autoSaving: true, busySection: 'verse_of_week' });
    t.ws.setField('verseOfWeek', 'first and more');
    t.service.holdPatches = false;
    t.service.releasePatches();
    await t.clock.advance(0);
    expect(t.ws.getState().record?.verseOfWeek).toBe('first and more');
    await t.clock.advance(1800);
    expect(t.patches().map((c) => (c.body as { verseOfWeek: string }).verseOfWeek)).toEqual([
      'first',
      'first and more',
    ]);
    expect(t.ws.getState()).toMatchObject({ autoSaving: false, busySection: null });
  });

  it('retries a failing PATCH every 1800 ms and keeps the edit in the draft', async () => {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.service.failPatch = true;
    t.ws.setField('verseOfWeek', 'offline edit');
    await t.clock.advance(1800 * 3);
    expect(t.patches()).toHaveLength(3);
    const draft = JSON.parse(t.storage.data.get(DRAFT_PREFIX + id)!);
    expect(draft).toMatchObject({ dirty: true, fields: { verseOfWeek: 'offline edit' } });
    t.service.failPatch = false;
    await t.clock.advance(1800);
    expect(t.service.records.get(id)!.verseOfWeek).toBe('offline edit');
    await t.clock.advance(1800 * 3);
    expect(t.patches()).toHaveLength(4);
    expect(JSON.parse(t.storage.data.get(DRAFT_PREFIX + id)!).dirty).toBe(false);
  });

  it('never writes for a viewer', async () => {
    const t = setup({ manage: false });
    t.service.add('2026-07-19');
    await t.ws.open();
    t.ws.setField('verseOfWeek', 'trying');
    await t.clock.advance(10_000);
    expect(t.patches()).toHaveLength(0);
    expect(t.ws.getState().record?.verseOfWeek).toBe('trying');
  });

  it('sends a dirty draft left from an earlier session when the bulletin opens again', async () => {
    const first = setup();
    first.service.failPatch = true;
    await first.ws.open();
    first.ws.setField('verseOfWeek', 'from before the restart');
    await first.clock.advance(1800);
    first.ws.dispose();

    const second = setup({ storage: first.storage });
    second.service.records = first.service.records;
    await second.ws.open();
    expect(second.ws.getState().record?.verseOfWeek).toBe('from before the restart');
    await second.clock.advance(1800);
    expect(second.patches()).toHaveLength(1);
  });

  it.each([
    ['while the page stays open', false],
    ['across a restart', true],
  ])("keeps a colleague's change to another field %s", async (_, restart) => {
    const first = setup();
    await first.ws.open();
    const id = first.ws.getState().selectedId!;
    first.service.failPatch = true;
    first.ws.setField('verseOfWeek', 'mine');
    await first.clock.advance(1800);
    Object.assign(first.service.records.get(id)!, { serviceTime: '09:15', updatedAt: '2026-07-13T09:10:00.000Z' });
    let t = first;
    if (restart) {
      first.ws.dispose();
      t = setup({ storage: first.storage });
      t.service.records = first.service.records;
      await t.ws.open();
      expect(t.ws.getState().record).toMatchObject({ verseOfWeek: 'mine', serviceTime: '09:15' });
    }
    t.service.failPatch = false;
    await t.clock.advance(1800);
    expect(t.patches().at(-1)!.body).toEqual({ verseOfWeek: 'mine' });
    expect(t.service.records.get(id)).toMatchObject({ verseOfWeek: 'mine', serviceTime: '09:15' });
    expect(t.ws.getState().record).toMatchObject({ verseOfWeek: 'mine', serviceTime: '09:15' });
  });

  it('choosing a date opens its bulletin, or moves the open one there', async () => {
    const t = setup();
    const other = t.service.add('2026-08-02');
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.ws.chooseServiceDate('2026-08-02');
    await t.clock.advance(0);
    expect(t.ws.getState().selectedId).toBe(other.id);
    await t.ws.selectBulletin(id);
    t.ws.chooseServiceDate('2026-08-09');
    await t.clock.advance(1800);
    expect(t.patches().at(-1)!.body).toEqual({ serviceDate: '2026-08-09' });
    expect(t.ws.getState().list.find((b) => b.id === id)?.serviceDate).toBe('2026-08-09');
  });

  it('a date another bulletin took meanwhile is refused once and the other edits still save', async () => {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.ws.setField('serviceDate', '2026-08-09');
    t.ws.setField('verseOfWeek', 'keep me');
    t.service.add('2026-08-09'); // a colleague was quicker
    const patch = t.service.patch.bind(t.service);
    t.service.patch = async (bid, body) => {
      if (body.serviceDate === '2026-08-09') {
        t.service.calls.push({ method: 'patch', id: bid, body });
        throw new ApiError('bulletin_exists', 409);
      }
      return patch(bid, body);
    };
    await t.clock.advance(1800 * 2);
    expect(t.ws.getState()).toMatchObject({ errorLine: 'bulletin_exists' });
    expect(t.ws.getState().record).toMatchObject({ serviceDate: '2026-07-19', verseOfWeek: 'keep me' });
    expect(t.service.records.get(id)).toMatchObject({ serviceDate: '2026-07-19', verseOfWeek: 'keep me' });
    await t.clock.advance(1800 * 3);
    expect(t.patches()).toHaveLength(2);
  });

  it('keeps an edit made while another bulletin loads for the next opening', async () => {
    const t = setup();
    const other = t.service.add('2026-08-02');
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    const switching = t.ws.selectBulletin(other.id);
    t.ws.setField('verseOfWeek', 'typed while switching');
    await switching;
    await t.clock.advance(5000);
    expect(t.patches()).toHaveLength(0);
    await t.ws.selectBulletin(id);
    expect(t.ws.getState().record?.verseOfWeek).toBe('typed while switching');
    await t.clock.advance(1800);
    expect(t.patches().map((c) => [c.id, c.body])).toEqual([[id, { verseOfWeek: 'typed while switching' }]]);
  });

  it('ignores a clean draft older than the record', async () => {
    const t = setup();
    const record = t.service.add('2026-07-19', { verseOfWeek: 'newer on the service' });
    const old = new Date(Date.parse(record.updatedAt) - 60_000).toISOString();
    t.storage.set(
      DRAFT_PREFIX + record.id,
      JSON.stringify({
        bulletinId: record.id,
        savedAt: old,
        remoteUpdatedAt: null,
        fields: { verseOfWeek: 'old' },
        dirty: false,
      }),
    );
    await t.ws.open();
    expect(t.ws.getState().record?.verseOfWeek).toBe('newer on the service');
  });

  it('drops drafts older than 30 days when the workspace opens', async () => {
    const t = setup();
    const stale = new Date(MONDAY - 31 * 86_400_000).toISOString();
    t.storage.set(
      `${DRAFT_PREFIX}gone`,
      JSON.stringify({ bulletinId: 'gone', savedAt: stale, fields: {}, dirty: true }),
    );
    t.storage.set(`${DRAFT_PREFIX}broken`, '{');
    await t.ws.open();
    expect(t.storage.data.has(`${DRAFT_PREFIX}gone`)).toBe(false);
    expect(t.storage.data.has(`${DRAFT_PREFIX}broken`)).toBe(false);
  });
});

describe('live updates', () => {
  async function opened() {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    return { ...t, id, stream: t.streams[0] };
  }

  it('reloads on an event from the stream, but not over unsaved edits', async () => {
    const t = await opened();
    t.service.records.get(t.id)!.verseOfWeek = 'from elsewhere';
    t.service.records.get(t.id)!.updatedAt = '2026-07-13T09:00:05.000Z';
    t.stream.emit(
      'bulletin',
      JSON.stringify({ type: 'updated', bulletinId: t.id, updatedAt: '2026-07-13T09:00:05.000Z' }),
    );
    await t.clock.advance(0);
    expect(t.ws.getState().record?.verseOfWeek).toBe('from elsewhere');
    await t.clock.advance(5000);
    expect(t.patches()).toHaveLength(0); // a reloaded record is not written back

    t.ws.setField('verseOfWeek', 'mine');
    t.stream.emit(
      'bulletin',
      JSON.stringify({ type: 'updated', bulletinId: t.id, updatedAt: '2026-07-13T09:00:06.000Z' }),
    );
    await t.clock.advance(0);
    expect(t.ws.getState().record).toMatchObject({ verseOfWeek: 'mine', updatedAt: '2026-07-13T09:00:06.000Z' });
    t.stream.emit('bulletin', JSON.stringify({ type: 'updated', bulletinId: 'other', updatedAt: 'x' }));
    t.stream.emit('bulletin', 'not json');
    expect(t.service.count('read')).toBe(2);
  });

  it('catches up with a change made before the stream opened, once it opens', async () => {
    const t = await opened();
    t.service.records.get(t.id)!.verseOfWeek = 'written before the stream listened';
    t.service.records.get(t.id)!.updatedAt = '2026-07-13T09:00:05.000Z';
    t.stream.emit('open');
    await t.clock.advance(0);
    expect(t.ws.getState().record?.verseOfWeek).toBe('written before the stream listened');
    t.stream.emit('open'); // a reconnect with nothing new reads nothing
    await t.clock.advance(0);
    expect(t.service.count('read')).toBe(2);
  });

  it.each([
    ['while our own save was on its way', true],
    ['while our edit waited for its save', false],
  ])('shows a change another made %s', async (_, saving) => {
    const t = await opened();
    t.service.holdPatches = saving;
    t.ws.setField('verseOfWeek', 'mine');
    if (saving) await t.clock.advance(1800);
    // Someone else's change lands first; its event comes while our save is unanswered.
    const theirs = '2026-07-13T09:00:05.000Z';
    Object.assign(t.service.records.get(t.id)!, { sectionPptxOverrides: { offering: 'blob-x' }, updatedAt: theirs });
    const event = JSON.stringify({ type: 'updated', bulletinId: t.id, updatedAt: theirs });
    t.stream.emit('bulletin', event);
    t.service.holdPatches = false;
    t.service.releasePatches();
    await t.clock.advance(saving ? 1000 : 2800);
    // Our answer moved the stamp past their change without bringing it in; the content does.
    expect(t.ws.getState().record).toMatchObject({
      verseOfWeek: 'mine',
      sectionPptxOverrides: { offering: 'blob-x' },
    });
  });

  it('polls every 4000 ms once the stream is unavailable', async () => {
    const t = await opened();
    t.stream.emit('error', '{"error":"realtime_unavailable"}');
    expect(t.stream.closed).toBe(true);
    await t.clock.advance(0);
    expect(t.service.count('version')).toBe(1); // primes only
    await t.clock.advance(4000);
    expect(t.service.count('version')).toBe(2);
    expect(t.service.count('read')).toBe(1);

    t.service.playlistVersion = 1; // only the playlist changed
    await t.clock.advance(4000);
    expect(t.ws.getState().playlistRefresh).toBe(1);
    expect(t.service.count('read')).toBe(1);

    t.service.records.get(t.id)!.updatedAt = '2026-07-13T10:00:00.000Z';
    await t.clock.advance(4000);
    expect(t.service.count('read')).toBe(2);
    expect(t.ws.getState().record?.updatedAt).toBe('2026-07-13T10:00:00.000Z');

    t.visibility.isHidden = true;
    const before = t.service.count('version');
    await t.clock.advance(12_000);
    expect(t.service.count('version')).toBe(before);
    t.visibility.show();
    await t.clock.advance(0);
    expect(t.service.count('version')).toBe(before + 1);
  });

  it('neither listens nor polls without an access token', async () => {
    const t = setup({ signedIn: false });
    await t.ws.open();
    await t.clock.advance(10_000);
    expect(t.streams).toHaveLength(0);
    expect(t.service.count('version')).toBe(0);
  });

  it('stops listening when another bulletin opens', async () => {
    const t = await opened();
    const other = t.service.add('2026-07-26');
    t.stream.emit('error');
    await t.ws.selectBulletin(other.id);
    expect(t.stream.closed).toBe(true);
    const polls = t.service.count('version');
    await t.clock.advance(20_000);
    expect(t.service.calls.filter((c) => c.method === 'version' && c.id === t.id)).toHaveLength(polls);
  });
});

describe('section selection', () => {
  it("Present reuses the preview's deck while the record composes the same, not after a composing change", async () => {
    const t = setup();
    await t.ws.open();
    const bytes = new Uint8Array([1, 2, 3]);
    t.ws.setShownDeck({ fingerprint: compositionFingerprint(t.ws.getState().record!), bytes });
    t.ws.setField('versePastorEmail', 'pastor@example.org');
    await t.clock.advance(1800); // the automatic save's answer brings a new updatedAt
    expect(t.ws.shownDeckFor(t.ws.getState().record!)).toBe(bytes);
    t.ws.setField('verseOfWeek', 'John 3:16');
    expect(t.ws.shownDeckFor(t.ws.getState().record!)).toBeNull();
  });

  it('a preview refresh asked for after an upload comes after its delay and lands on the section', async () => {
    const t = setup();
    await t.ws.open();
    t.ws.selectSection('message');
    const { scrollRequest } = t.ws.getState();
    t.ws.refreshPreview(280);
    await t.clock.advance(279);
    expect(t.ws.getState().previewRefresh).toBe(0);
    await t.clock.advance(1);
    expect(t.ws.getState()).toMatchObject({ previewRefresh: 1, scrollRequest: scrollRequest + 1 });
  });

  it('switching weeks starts the other week at its cover: selection, preview, slide and deck', async () => {
    const t = setup();
    t.service.add('2026-07-19');
    const other = t.service.add('2026-07-26');
    await t.ws.open();
    t.ws.selectSection('offering');
    t.ws.setCurrentSlide(12);
    t.ws.setDeckMetadata({ slideCount: 30 } as never);
    await t.ws.selectBulletin(other.id);
    expect(t.ws.getState()).toMatchObject({
      selectedSection: 'cover',
      previewSection: 'cover',
      stepIndex: 0,
      currentSlide: 1,
      deckMetadata: null,
    });
  });

  it('keeps the preview from snapping back for 600 ms after a choice', async () => {
    const t = setup();
    await t.ws.open();
    t.ws.selectSection('offering');
    expect(t.ws.getState()).toMatchObject({ selectedSection: 'offering', previewSection: 'offering', stepIndex: 4 });
    t.ws.previewScrolledTo('cover');
    expect(t.ws.getState().selectedSection).toBe('offering');
    await t.clock.advance(600);
    t.ws.previewScrolledTo('cover');
    expect(t.ws.getState().selectedSection).toBe('cover');
  });

  it.each([
    ['baptism', 'activities'],
    ['announcements_group', 'cover'],
    ['custom:none', 'cover'],
    ['rotation', 'rotation'],
  ])('resolves %s to %s', async (id, want) => {
    const t = setup();
    await t.ws.open();
    t.ws.selectSection(id);
    expect(t.ws.getState().selectedSection).toBe(want);
  });
});

describe('writes other than the automatic save', () => {
  it('the explicit save sends the hidden list with its flags and only real announcements', async () => {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.ws.setField('hiddenSections', ['department_reports']);
    t.ws.setAnnouncements([
      { id: 'x', sortOrder: 0, category: '', title: ' 禱告會 ', body: '' },
      { id: 'y', sortOrder: 1, category: 'general', title: ' ', body: '  ' },
      { id: 'z', sortOrder: 2, category: 'theme:christmas', title: '聖誕', body: '' },
    ]);
    await t.ws.explicitSave({ verseOfWeek: '約3:16' }, true);
    const patch = t.patches()[0].body;
    expect(patch).toEqual({
      verseOfWeek: '約3:16',
      hiddenSections: ['department_reports'],
      skipTestimonyWeek: false,
      skipDepartmentReports: true,
    });
    expect(t.service.calls.find((c) => c.method === 'announcements')!.body).toEqual([
      { id: 'x', sortOrder: 0, category: 'general', title: ' 禱告會 ', body: '' },
    ]);
    expect(t.ws.getState()).toMatchObject({ saving: false, successLine: 'bulletin.saved' });
    expect(t.ws.getState().announcementList.map((a) => a.title)).toEqual([' 禱告會 ']);
    await t.clock.advance(5000);
    expect(t.patches()).toHaveLength(1); // the confirmed record needs no automatic save
    expect(t.service.records.get(id)!.verseOfWeek).toBe('約3:16');
  });

  it('the explicit save shows a failure and leaves the edit in memory', async () => {
    const t = setup();
    await t.ws.open();
    t.service.failPatch = true;
    t.ws.setField('verseOfWeek', 'kept');
    await t.ws.explicitSave({ verseOfWeek: 'kept' }, false);
    expect(t.ws.getState()).toMatchObject({ saving: false, errorLine: 'network_error' });
    expect(t.ws.getState().record?.verseOfWeek).toBe('kept');
  });

  it('the explicit save keeps an edit still waiting for the automatic save, and saves it next', async () => {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.ws.setField('verseOfWeek', 'typed just before Save');
    await t.clock.advance(500);
    await t.ws.explicitSave({ hiddenSections: ['department_reports'] }, false);
    expect(t.ws.getState().record?.verseOfWeek).toBe('typed just before Save');
    await t.clock.advance(1800);
    expect(t.patches().at(-1)!.body).toMatchObject({ verseOfWeek: 'typed just before Save' });
    expect(t.service.records.get(id)!.verseOfWeek).toBe('typed just before Save');
  });

  it.each([
    ['hiding a section', { hiddenSections: ['offering'] }],
    ['a weekly-layout change', { weeklyMeetingVariant: 29 }],
    ['clearing an email', { versePastorEmail: '' }],
  ])('%s is written once: the direct write is not sent again by the automatic save', async (_, fields) => {
    const t = setup();
    await t.ws.open();
    t.ws.setField('versePastorEmail', 'pastor@example.org');
    await t.clock.advance(1800);
    const before = t.patches().length;
    const id = t.ws.getState().selectedId!;
    t.ws.updateRecord({ ...t.ws.getState().record!, ...fields });
    t.ws.acceptRecord(await t.ws.patch(fields));
    await t.clock.advance(5000);
    expect(
      t
        .patches()
        .slice(before)
        .map((c) => c.body),
    ).toEqual([fields]);
    expect(t.storage.data.get(DRAFT_PREFIX + id)).toContain('"dirty":false');
  });

  it('a direct write leaves an edit still waiting for the automatic save, which sends only that edit', async () => {
    const t = setup();
    await t.ws.open();
    t.ws.setField('verseOfWeek', 'typed');
    t.ws.updateRecord({ ...t.ws.getState().record!, hiddenSections: ['offering'] });
    t.ws.acceptRecord(await t.ws.patch({ hiddenSections: ['offering'] }));
    await t.clock.advance(5000);
    expect(t.patches().map((c) => c.body)).toEqual([{ hiddenSections: ['offering'] }, { verseOfWeek: 'typed' }]);
  });

  it('slides saved in another window replace the map, select the section and need no save', async () => {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.ws.sectionSlidesSaved({ bulletinId: 'other', sectionId: 'offering', sectionPptxOverrides: { offering: 'x' } });
    expect(t.ws.getState().record?.sectionPptxOverrides).toEqual({});
    t.ws.sectionSlidesSaved({
      bulletinId: id,
      sectionId: 'offering',
      sectionPptxOverrides: { offering: 'blob-1' },
      updatedAt: '2026-07-13T09:30:00.000Z',
    });
    expect(t.ws.getState()).toMatchObject({ selectedSection: 'offering', successLine: 'bulletin.editSlidesSaved' });
    expect(t.ws.getState().record).toMatchObject({
      sectionPptxOverrides: { offering: 'blob-1' },
      updatedAt: '2026-07-13T09:30:00.000Z',
    });
    await t.clock.advance(5000);
    expect(t.patches()).toHaveLength(0);
  });

  it('a replaced record keeps unsaved local edits on top', async () => {
    const t = setup();
    await t.ws.open();
    const id = t.ws.getState().selectedId!;
    t.service.failPatch = true;
    t.ws.setField('verseOfWeek', 'unsaved');
    await t.clock.advance(1800);
    t.ws.acceptRecord({
      ...t.service.records.get(id),
      customSlides: [{ id: 'c', afterSectionId: 'cover', title: 'New' }],
    });
    expect(t.ws.getState().record).toMatchObject({ verseOfWeek: 'unsaved', customSlides: [{ id: 'c' }] });
  });
});
