import { describe, expect, it } from 'vitest';
import {
  appendElement,
  aspectRatio,
  findElementById,
  listElements,
  nextElementId,
  parseSlideSize,
  percentToEmu,
  readBox,
  removeElement,
  replaceElement,
  writeBox,
} from './elements';
import { sld, sp } from './testing';

const group =
  '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="10" name="Group"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>' +
  '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="11" name="Inner"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>' +
  sp('<a:p/>', { id: 12 }) +
  '</p:grpSp></p:grpSp>';
const slide = sld(sp('<a:p/>', { id: 2 }) + group + sp('<a:p/>', { id: 3 }));

describe('element addressing', () => {
  it('lists the top-level elements of the shape tree, nested groups counted by their tags', () => {
    expect(listElements(slide).map((e) => [e.tag, e.id, e.name])).toEqual([
      ['p:sp', 2, 'Shape 2'],
      ['p:grpSp', 10, 'Group'],
      ['p:sp', 3, 'Shape 3'],
    ]);
    const [, g] = listElements(slide);
    expect(slide.slice(g.start, g.end)).toBe(group);
  });

  it.each([
    [12, 'p:sp'],
    [11, 'p:grpSp'],
    [10, 'p:grpSp'],
  ])('finds id %i as the innermost enclosing %s', (id, tag) => {
    const found = findElementById(slide, id)!;
    expect(found.tag).toBe(tag);
    expect(found.id).toBe(id);
  });

  it('replaces, removes and appends by the found extent', () => {
    const shape = findElementById(slide, 12)!;
    expect(findElementById(replaceElement(slide, shape, sp('<a:p/>', { id: 40 })), 40)?.tag).toBe('p:sp');
    expect(findElementById(removeElement(slide, shape), 12)).toBeUndefined();
    expect(appendElement(slide, '<p:cxnSp/>')).toContain('<p:cxnSp/></p:spTree>');
    expect(findElementById(slide, 99)).toBeUndefined();
  });

  it.each([
    [slide, 13],
    [sld(''), 2],
    ['<p:sld/>', 2],
  ])('next element id', (xml, next) => expect(nextElementId(xml)).toBe(next));
});

describe('boxes and sizes', () => {
  it('reads the first offset and size, ignoring extension elements', () => {
    const xml =
      '<p:sp><p:spPr><a:extLst><a:ext uri="{x}"/></a:extLst><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm></p:spPr></p:sp>';
    expect(readBox(xml)).toEqual({ x: 1, y: 2, cx: 3, cy: 4 });
    expect(readBox('<p:sp><p:spPr/></p:sp>')).toBeUndefined();
  });

  it.each([
    [
      'rewrites an existing box, rounded, sizes at least 1',
      '<p:sp><p:spPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm></p:spPr></p:sp>',
      '<p:sp><p:spPr><a:xfrm><a:off x="11" y="-3"/><a:ext cx="1" cy="1"/></a:xfrm></p:spPr></p:sp>',
    ],
    [
      'opens a self-closing p:spPr',
      '<p:sp><p:spPr/></p:sp>',
      '<p:sp><p:spPr><a:xfrm><a:off x="11" y="-3"/><a:ext cx="1" cy="1"/></a:xfrm></p:spPr></p:sp>',
    ],
    [
      'adds a:xfrm first in p:spPr',
      '<p:sp><p:spPr bwMode="auto"><a:prstGeom prst="rect"/></p:spPr></p:sp>',
      '<p:sp><p:spPr bwMode="auto"><a:xfrm><a:off x="11" y="-3"/><a:ext cx="1" cy="1"/></a:xfrm><a:prstGeom prst="rect"/></p:spPr></p:sp>',
    ],
  ])('write box: %s', (_, xml, expected) => {
    expect(writeBox(xml, { x: 10.6, y: -3.2, cx: 0.2, cy: -5 })).toBe(expected);
  });

  it.each([
    [{ cx: 9144000, cy: 5143500 }, '16 / 9'],
    [{ cx: 12192000, cy: 6858000 }, '16 / 9'],
    [{ cx: 9144000, cy: 6858000 }, '4 / 3'],
    [{ cx: 1000.4, cy: 333 }, '1000 / 333'],
  ])('aspect ratio of %o is %s', (size, ratio) => expect(aspectRatio(size)).toBe(ratio));

  it('parses the slide size or falls back', () => {
    const fallback = { cx: 12192000, cy: 6858000 };
    expect(parseSlideSize('<p:sldSz cx="100" cy="50"/>', fallback)).toEqual({ cx: 100, cy: 50 });
    expect(parseSlideSize('<p:sldSz cx="0" cy="50"/>', fallback)).toBe(fallback);
    expect(parseSlideSize(undefined, fallback)).toBe(fallback);
    expect(percentToEmu(12.5, 9144000)).toBe(1143000);
  });
});
