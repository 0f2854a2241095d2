import { describe, expect, it } from 'vitest';
import { normaliseRecordOnLoad, setSectionsHidden, type BulletinRecord } from '../record';
import { affectedIds, resolveSelection, sortableBlock, stepperEntries } from './entries';
import { applyReorder, dropTarget, gapIndex, moveItem, rowShift, slotHeight } from './reorder';

const item = (id: string, sortOrder: number, category = 'general') => ({
  id,
  sortOrder,
  category,
  title: id,
  body: 'b',
});

function makeRecord(extra: Partial<BulletinRecord> = {}): BulletinRecord {
  return normaliseRecordOnLoad({
    id: 'b1',
    serviceDate: '2026-06-14',
    announcements: [item('a1', 0), item('a2', 1), item('t1', 2, 'theme:christmas')],
    ...extra,
  });
}

const block = (record: BulletinRecord) => sortableBlock(stepperEntries(record))!.ids;

/** Drops the row at `from` on gap `gap` and writes the result back as the workspace does. */
function drag(record: BulletinRecord, from: number, gap: number): BulletinRecord {
  const ids = block(record);
  const to = dropTarget(from, gap);
  if (to === null) return record;
  const result = applyReorder(moveItem(ids, from, to), ids[from], record.customSlides, record.announcements);
  return { ...record, ...result };
}

describe('stepper entries', () => {
  it('numbers top-level entries and marks depth, visibility and template slides', () => {
    const record = makeRecord({ hiddenSections: ['welcome'], skipTestimonyWeek: true, holidayCelebration: 'easter' });
    const entries = stepperEntries(record);
    const byId = new Map(entries.map((e) => [e.id, e]));
    expect(entries.filter((e) => e.depth === 0).map((e) => e.number)).toEqual(
      Array.from({ length: 11 }, (_, i) => String(i + 1)),
    );
    expect(byId.get('offering')?.number).toBe('·');
    expect([byId.get('welcome')?.visible, byId.get('testimony_week')?.visible]).toEqual([false, false]);
    expect(byId.get('holiday_celebrations')?.hasTemplateSlides).toBe(true);
    expect(byId.get('activities')?.hasTemplateSlides).toBe(false);
    expect([byId.get('doxology')?.readonly, byId.get('benediction')?.readonly]).toEqual([false, true]);
    expect(byId.has('announcement:t1')).toBe(false);
  });

  it('resolves groups to their first visible section', () => {
    const entries = (hidden: string[]) => stepperEntries(makeRecord({ hiddenSections: hidden }));
    expect(resolveSelection(entries([]), 'doxology_benediction')).toBe('doxology');
    expect(resolveSelection(entries(['doxology']), 'doxology_benediction')).toBe('benediction');
    expect(resolveSelection(entries(['doxology', 'benediction']), 'doxology_benediction')).toBe('doxology_benediction');
    expect(resolveSelection(entries([]), 'offering')).toBe('offering');
  });
});

describe('hiding and showing', () => {
  it('hides a group with all it holds and shows ancestors again', () => {
    const record = makeRecord();
    const hidden = setSectionsHidden(record.hiddenSections, affectedIds(record, 'family_time', true), true);
    const afterHide = { ...record, ...hidden };
    const family = stepperEntries(afterHide).filter(
      (e) => e.depth === 1 && e.id !== 'doxology' && e.id !== 'benediction',
    );
    expect(family.every((e) => !e.visible)).toBe(true);
    expect(hidden.hiddenSections).toContain('announcement:a1');

    const shown = setSectionsHidden(afterHide.hiddenSections, affectedIds(afterHide, 'offering', false), false);
    const entries = new Map(stepperEntries({ ...afterHide, ...shown }).map((e) => [e.id, e.visible]));
    expect([entries.get('family_time'), entries.get('offering'), entries.get('birthday')]).toEqual([true, true, false]);
  });

  it('hides special reports alone, and the doxology pair together; mirror flags follow', () => {
    const record = makeRecord();
    expect(affectedIds(record, 'special_reports', true)).toEqual(['special_reports']);
    expect(affectedIds(record, 'doxology_benediction', true)).toEqual([
      'doxology_benediction',
      'doxology',
      'benediction',
    ]);
    const hidden = setSectionsHidden([], affectedIds(record, 'testimony_week', true), true);
    expect(hidden).toEqual({
      hiddenSections: ['testimony_week'],
      skipTestimonyWeek: true,
      skipDepartmentReports: false,
    });
  });

  it('keeps the order of the block after hiding a member', () => {
    const record = drag(makeRecord(), 1, 0); // birthday first
    const hidden = { ...record, ...setSectionsHidden([], ['birthday', 'offering'], true) };
    expect(block(hidden)).toEqual(block(record));
  });
});

describe('dragging', () => {
  it('measures the gap and the shift of neighbours', () => {
    const rows = [0, 40, 80, 120].map((top) => ({ top, height: 36 }));
    expect([gapIndex(rows, 10), gapIndex(rows, 30), gapIndex(rows, 500)]).toEqual([0, 1, 4]);
    expect([slotHeight(rows, 0), slotHeight(rows, 3)]).toEqual([40, 40]);
    expect([0, 1, 2, 3].map((i) => rowShift(i, 0, 3, 40))).toEqual([0, -40, -40, 0]);
    expect([0, 1, 2, 3].map((i) => rowShift(i, 3, 1, 40))).toEqual([0, 40, 40, 0]);
    expect([dropTarget(2, 2), dropTarget(2, 3), dropTarget(2, 5), dropTarget(2, 0)]).toEqual([null, null, 4, 0]);
  });

  it('moves every family section to the top and to the end, and the tree follows', () => {
    const record = makeRecord();
    const ids = block(record);
    expect(ids).toHaveLength(17);
    for (let from = 0; from < ids.length; from++) {
      for (const gap of [0, ids.length]) {
        const to = dropTarget(from, gap);
        const moved = drag(record, from, gap);
        expect(block(moved)).toEqual(to === null ? ids : moveItem(ids, from, to));
      }
    }
  });

  it('writes an announcement above birthday and reorders only among announcements', () => {
    const record = makeRecord();
    const ids = block(record);
    const from = ids.indexOf('announcement:a2');
    const result = applyReorder(moveItem(ids, from, 1), 'announcement:a2', [], record.announcements);
    expect(result.familySectionOrder.slice(0, 3)).toEqual(['offering', 'announcement:a2', 'birthday']);
    expect(result.announcements?.map((a) => [a.id, a.sortOrder])).toEqual([
      ['a2', 0],
      ['a1', 1],
      ['t1', 2],
    ]);
    expect(applyReorder(moveItem(ids, 0, 2), 'offering', [], record.announcements).announcements).toBeUndefined();
  });

  it('carries anchored custom sections along and re-anchors a moved custom section', () => {
    const customSlides = [
      { id: 'c1', afterSectionId: 'birthday', title: 'One' },
      { id: 'c2', afterSectionId: 'custom:c1', title: 'Two' },
      { id: 'c3', afterSectionId: 'offering', title: 'Three' },
    ];
    const record = makeRecord({ customSlides });
    const ids = block(record);
    expect(ids.slice(0, 5)).toEqual(['offering', 'custom:c3', 'birthday', 'custom:c1', 'custom:c2']);

    // birthday to the end: its chain follows
    const moved = drag(record, 2, ids.length);
    expect(block(moved).slice(-3)).toEqual(['birthday', 'custom:c1', 'custom:c2']);
    expect(moved.customSlides).toEqual(customSlides);

    // birthday dropped between offering and offering's own custom section lands after it
    const between = applyReorder(moveItem(ids, 2, 1), 'birthday', customSlides, record.announcements);
    expect(between.familySectionOrder.slice(0, 5)).toEqual([
      'offering',
      'custom:c3',
      'birthday',
      'custom:c1',
      'custom:c2',
    ]);

    // a custom section dropped after weekly_meetings is anchored there
    const c3 = drag(record, 1, ids.indexOf('weekly_meetings') + 1);
    expect(c3.customSlides.find((c) => c.id === 'c3')?.afterSectionId).toBe('weekly_meetings');
    expect(block(c3)[block(c3).indexOf('weekly_meetings') + 1]).toBe('custom:c3');

    // to the very top there is no section before it: it returns to its anchor
    const top = applyReorder(moveItem(ids, 1, 0), 'custom:c3', customSlides, record.announcements);
    expect(top.familySectionOrder.slice(0, 2)).toEqual(['offering', 'custom:c3']);
    expect(top.customSlides).toBeUndefined();
  });
});
