// The editor's entry list: history depth, reorder, add, skip and its guards, the keyboard map.
import { describe, expect, it } from 'vitest';
import { slideIdentity, type SlideEntry } from '../../presentation';
import { changeEntries, freshHistory, redoEntries, undoEntries } from './history';
import { keyAction, type KeySituation } from './keyboard';
import { addSlideAfter, batchSkipRefusal, canSkip, focusAfterSkip, moveSlide, withSlideXml } from './slideList';

const entry = (n: number, sourceFile = 'merged.pptx'): SlideEntry => ({
  index: n,
  slideInFile: n,
  slidePath: `ppt/slides/slide${n}.xml`,
  sourceFile,
  title: `Slide ${n}`,
  snippet: '',
  textLines: [`Slide ${n}`],
  imageUrls: [],
  imageMediaPaths: [],
  backgroundKind: 'none',
  editable: true,
});

describe('history', () => {
  it('keeps the last 50 states: 51 edits, then undo as far as it goes', () => {
    let h = freshHistory([entry(1)]);
    for (let i = 1; i <= 51; i++) h = changeEntries(h, [withSlideXml(h.entries[0], `<edit n="${i}"/>`)]);
    let undone = 0;
    for (let prev = h; (h = undoEntries(h)) !== prev; prev = h) undone++;
    expect(undone).toBe(50);
    // The oldest reachable state is after the first edit; the unedited one fell off.
    expect(h.entries[0].slideXmlOverride).toBe('<edit n="1"/>');
    for (let i = 0; i < 50; i++) h = redoEntries(h);
    expect(h.entries[0].slideXmlOverride).toBe('<edit n="51"/>');
    expect(redoEntries(h)).toBe(h);
  });

  it('clears redo on a new change and re-indexes', () => {
    let h = changeEntries(freshHistory([entry(1), entry(2)]), [entry(2), entry(1)]);
    expect(h.entries.map((e) => e.index)).toEqual([1, 2]);
    h = undoEntries(h);
    expect(h.redo).toHaveLength(1);
    h = changeEntries(h, [entry(1)]);
    expect(h.redo).toHaveLength(0);
  });
});

describe('slide list', () => {
  const three = [entry(1), entry(2), entry(3)];

  it('reorders, adds after a slide and after a new one', () => {
    expect(moveSlide(three, 0, 2).map((e) => e.slidePath)).toEqual([
      'ppt/slides/slide2.xml',
      'ppt/slides/slide3.xml',
      'ppt/slides/slide1.xml',
    ]);
    const added = addSlideAfter(three, 1, false)!;
    expect(added[2]).toMatchObject({ isNew: true, insertAfterPath: 'ppt/slides/slide2.xml', title: 'Slide 2（副本）' });
    const again = addSlideAfter(added, 2, true)!;
    expect(again[3]).toMatchObject({ isNew: true, blank: true, insertAfterPath: 'ppt/slides/slide2.xml' });
  });

  it('skips only when something stays, and moves the focus back', () => {
    expect(canSkip([entry(1)], 0)).toBe(false);
    expect(canSkip(three, 0)).toBe(true);
    expect([
      focusAfterSkip(1, 1, 2),
      focusAfterSkip(2, 1, 2),
      focusAfterSkip(0, 1, 2),
      focusAfterSkip(0, 0, 2),
    ]).toEqual([0, 1, 0, 0]);
  });

  it('refuses a batch of nothing, of everything, or of a file’s last slide', () => {
    const mixed = [entry(1, 'a.pptx'), entry(2, 'a.pptx'), entry(3, 'b.pptx')];
    const ids = (...at: number[]) => new Set(at.map((i) => slideIdentity(mixed[i])));
    expect(batchSkipRefusal(mixed, ids())).toBe('none');
    expect(batchSkipRefusal(mixed, ids(0, 1, 2))).toBe('all');
    expect(batchSkipRefusal(mixed, ids(2))).toBe('fileLast');
    expect(batchSkipRefusal(mixed, ids(0))).toBeUndefined();
  });
});

describe('keyboard map', () => {
  const at: KeySituation = { saving: false, inField: false, hasSelection: false, hasClipboard: false, locked: false };
  const press = (key: string, mods: Partial<{ ctrlKey: boolean; shiftKey: boolean }> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });
  it.each([
    ['undo in a text field', press('z', { ctrlKey: true }), { inField: true }, { type: 'undo' }],
    ['redo', press('Z', { ctrlKey: true, shiftKey: true }), {}, { type: 'redo' }],
    ['save while typing', press('s', { ctrlKey: true }), { inField: true }, { type: 'save' }],
    ['copy needs a selection', press('c', { ctrlKey: true }), {}, undefined],
    ['paste needs a clipboard', press('v', { ctrlKey: true }), { hasClipboard: true }, { type: 'paste' }],
    ['find not while typing', press('f', { ctrlKey: true }), { inField: true }, undefined],
    [
      'nudge far',
      press('ArrowLeft', { shiftKey: true }),
      { hasSelection: true },
      { type: 'nudge', dxPct: -2, dyPct: 0 },
    ],
    ['next slide without selection', press('ArrowDown'), {}, { type: 'nextSlide' }],
    ['delete the element', press('Delete'), { hasSelection: true }, { type: 'deleteElement' }],
    ['skip the slide', press('Backspace'), {}, { type: 'skipSlide' }],
    ['no skip with a locked structure', press('Delete'), { locked: true }, undefined],
    ['nothing while saving', press('s', { ctrlKey: true }), { saving: true }, undefined],
  ])('%s', (_, key, situation, expected) => expect(keyAction(key, { ...at, ...situation })).toEqual(expected));
});
