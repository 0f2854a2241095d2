import { describe, expect, it } from 'vitest';
import { translateTo, type MessageKey } from '../../i18n';
import {
  buildBulletinDownload,
  buildDeckAndPlan,
  familySectionSet,
  listSlides,
  OpenPackage,
  PptxError,
  type DeckPlan,
} from '../../presentation';
import { churchDeps } from '../../presentation/testing';
import { normaliseRecordOnLoad, type FlatSection } from '../record';
import { customRows, hoverPlacement, initialTicks, rowTickState, toggleRow } from './customSelection';
import { downloadErrorText, runDownload, type DownloadDeps } from './download';

const english = (key: string, values?: Record<string, string | number>) => translateTo('en', key as MessageKey, values);

function bulletin(fields: Record<string, unknown> = {}) {
  const b = normaliseRecordOnLoad({ id: 'b1', serviceDate: '2026-06-14', ...fields }, {}, new Date(2026, 5, 1));
  if (!fields.announcements) b.announcements = [];
  return b;
}

/** Saves into a fake folder that, like the host, never overwrites a file. */
function savingDeps(): DownloadDeps & { saved: string[] } {
  const saved: string[] = [];
  const deps = churchDeps();
  return {
    saved,
    build: (record, mode, keep) => buildBulletinDownload(record, deps, mode, keep),
    save: async (_bytes, name) => {
      let path = `/downloads/${name}`;
      for (let n = 1; saved.includes(path); n++) path = `/downloads/${name.replace(/\.pptx$/, ` (${n}).pptx`)}`;
      saved.push(path);
      return path;
    },
  };
}

describe('downloads', () => {
  it('saves under the name of its mode, never over an earlier file', async () => {
    const deps = savingDeps();
    const record = bulletin();
    expect(await runDownload(record, 'full', deps)).toEqual({ ok: true, savedPath: '/downloads/周报 2026-06-14.pptx' });
    expect(await runDownload(record, 'full', deps)).toEqual({
      ok: true,
      savedPath: '/downloads/周报 2026-06-14 (1).pptx',
    });
    expect(await runDownload(record, 'family', deps)).toEqual({
      ok: true,
      savedPath: '/downloads/周报 2026-06-14 大家庭时间.pptx',
    });
    expect(await runDownload(record, 'custom', deps, [1, 2])).toEqual({
      ok: true,
      savedPath: '/downloads/周报 2026-06-14 本周重要事项.pptx',
    });
  }, 60_000);

  it('fails the family download when every family section is hidden, and saves nothing', async () => {
    const probe = await buildDeckAndPlan(bulletin(), churchDeps());
    const record = bulletin({ hiddenSections: [...familySectionSet(probe.plan)] });
    const deps = savingDeps();
    const outcome = await runDownload(record, 'family', deps);
    expect(outcome.ok).toBe(false);
    expect(downloadErrorText(!outcome.ok && outcome.error, english)).toBe(
      'No visible slides between Family time and Verse of the week',
    );
    expect(deps.saved).toEqual([]);
  }, 60_000);

  it('keeps exactly the ticked slides of a custom download', async () => {
    let bytes: Uint8Array = new Uint8Array();
    const deps: DownloadDeps = { ...savingDeps(), save: async (b) => ((bytes = b), null) };
    expect(await runDownload(bulletin(), 'custom', deps, [2, 4, 5])).toEqual({ ok: true, savedPath: null });
    expect(listSlides(await OpenPackage.open(bytes))).toHaveLength(3);
  }, 60_000);

  it.each([
    [new PptxError('download_no_slides_selected'), 'Select at least one slide'],
    [new PptxError('download_no_family_slides'), 'No visible slides between Family time and Verse of the week'],
    [new TypeError('Failed to fetch'), 'Network error'],
    [new Error('/home/u/Downloads: Permission denied'), '/home/u/Downloads: Permission denied'],
  ])('shows %s as its text', (error, text) => {
    expect(downloadErrorText(error, english)).toBe(text);
  });
});

describe('custom selection', () => {
  const plan = {
    totalSlides: 6,
    slides: [],
    sections: [
      { id: 'cover', slides: [1] },
      { id: 'unknown', slides: [2] },
      { id: 'offering', slides: [3, 4] },
      { id: 'family_time', slides: [] },
      { id: 'announcements_group', slides: [5] },
      { id: 'theme:whatever', slides: [6] },
    ],
    wizardSteps: [],
  } as unknown as DeckPlan;
  const tree = [
    { id: 'cover', labelKey: 'bulletin.sections.cover', label: null, groupOnly: false },
    { id: 'offering', labelKey: 'bulletin.sections.offering', label: 'Gifts', groupOnly: false },
    { id: 'announcements_group', labelKey: 'x', label: null, groupOnly: true },
  ] as FlatSection[];
  const rows = customRows(plan, tree, english);

  it('lists the sections with slides, without unknown and group-only ones, labelled as in the list', () => {
    expect(rows.map((r) => [r.id, r.label])).toEqual([
      ['cover', 'Cover'],
      ['offering', 'Gifts'],
      ['theme:whatever', 'theme:whatever'],
    ]);
  });

  it('starts with every slide ticked except those of hidden sections', () => {
    expect([...initialTicks(rows, new Set(['offering']))].sort()).toEqual([1, 6]);
  });

  it.each([
    { ticked: [3, 4], state: 'all', after: [] },
    { ticked: [3], state: 'some', after: [3, 4] },
    { ticked: [], state: 'none', after: [3, 4] },
  ])('a section with $ticked ticked is $state; its box then ticks $after', ({ ticked, state, after }) => {
    const offering = rows[1];
    expect(rowTickState(offering, new Set(ticked))).toBe(state);
    expect([...toggleRow(offering, new Set(ticked))].sort()).toEqual(after);
  });

  const window = { width: 1200, height: 800 };
  it.each([
    { edge: 'middle', row: { left: 100, top: 300, width: 400, height: 30 }, want: { left: 512, top: 215 } },
    { edge: 'right', row: { left: 700, top: 300, width: 400, height: 30 }, want: { left: 388, top: 215 } },
    { edge: 'left', row: { left: 0, top: 300, width: 1000, height: 30 }, want: { left: 8, top: 215 } },
    { edge: 'top', row: { left: 100, top: 0, width: 400, height: 30 }, want: { left: 512, top: 8 } },
    { edge: 'bottom', row: { left: 100, top: 780, width: 400, height: 30 }, want: { left: 512, top: 592 } },
  ])('the hover preview near the $edge edge stays inside the window', ({ row, want }) => {
    expect(hoverPlacement(row, window)).toEqual(want);
  });
});
