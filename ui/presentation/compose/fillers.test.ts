import { describe, expect, it } from 'vitest';
import { slideXml, textBox } from '../fixtures/handmade';
import { extractTexts } from '../slideXml';
import { fillBirthdaySlide } from './birthday';
import { fillCoverLine, fillPreServiceName, fitVerse, writeAnnouncement } from './fillers';
import { repairTemplateSlide } from './repairs';
import { findShapes, firstExtent, firstOffset, shapeName } from './shapes';

/** A text shape with its own box and body properties. */
function box(
  id: number,
  name: string,
  texts: string[],
  geometry: [number, number, number, number],
  bodyPr = '<a:bodyPr/>',
): string {
  const [x, y, cx, cy] = geometry;
  const paragraphs = texts.map((t) => `<a:p><a:r><a:rPr lang="zh-TW" sz="4000"/><a:t>${t}</a:t></a:r></a:p>`).join('');
  return (
    `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${name}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>` +
    `<p:spPr><a:xfrm><a:off x="${x}" y="${y}"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm></p:spPr>` +
    `<p:txBody>${bodyPr}<a:lstStyle/>${paragraphs}</p:txBody></p:sp>`
  );
}

const names = (xml: string) => findShapes(xml).map((s) => shapeName(s.text));
const cells = (xml: string) => findShapes(xml).filter((s) => shapeName(s.text).startsWith('Birthday Name '));

describe('cover and pre-service', () => {
  it('writes the cover date as MM/DD/YYYY with the time and moves the line to its place', () => {
    const xml = fillCoverLine(slideXml(textBox(265, [['06/14/2026']])), '2026-01-04', '11:00');
    expect(extractTexts(xml)).toEqual(['01/04/2026', '11:00', '主日崇拜']);
    expect(xml).toContain(`<a:t xml:space="preserve">${' '.repeat(18)}</a:t>`);
    expect(firstOffset(findShapes(xml)[0].text)?.y).toBe(987000);
    expect(extractTexts(fillCoverLine(slideXml(textBox(265, [['x']])), 'next Sunday', '9:00'))[0]).toBe('next Sunday');
  });

  it('adds the chair name once however often the patch is applied', () => {
    const once = fillPreServiceName(slideXml(textBox(276, [['會前禱告']])), ' 林 & 陳 ');
    expect(fillPreServiceName(once, '林 & 陳')).toBe(once);
    expect(extractTexts(once)).toEqual(['會前禱告', '林 & 陳']);
  });
});

describe('birthday grid', () => {
  const template = slideXml(
    box(2, 'Title', ['❤️6月份生日的家人們❤️'], [0, 0, 9144000, 892800]) +
      box(399, 'Names', ['王小明    李美玲', 'David Lin'], [40000, 900000, 5400000, 2750000]) +
      box(4, 'Footer', ['我們將在午餐聚會時禱告祝福', '唱生日歌與享用生日蛋糕'], [40000, 3894775, 4893900, 900000]),
  );
  const thirteen = Array.from({ length: 13 }, (_, i) => `名字${i + 1}`).join('\n');

  it('keeps the first twelve of thirteen names in four rows of three', () => {
    const xml = fillBirthdaySlide(template, thirteen);
    const grid = cells(xml);
    expect(grid.map((c) => /id="(\d+)"/.exec(c.text)![1])).toEqual([
      '399',
      ...Array.from({ length: 11 }, (_, i) => `${12001 + i}`),
    ]);
    expect(grid.map((c) => firstExtent(c.text)?.cy)).toEqual(Array(12).fill(620000));
    expect(new Set(grid.map((c) => firstOffset(c.text)?.x)).size).toBe(3);
    expect(extractTexts(xml)).not.toContain('名字13');
    expect(fillBirthdaySlide(xml, thirteen)).toBe(xml);
  });

  it('gives a single name one full-height cell at the start size', () => {
    const [cell] = cells(fillBirthdaySlide(template, 'Grace'));
    expect(firstExtent(cell.text)).toEqual({ cx: 1720000, cy: 2750000 });
    expect(cell.text).toContain('sz="2800"');
  });

  it('reads the names back when the month has none, and puts the footer in its place', () => {
    const xml = fillBirthdaySlide(template, '');
    expect(cells(xml).map((c) => extractTexts(c.text).join(' '))).toEqual(['王小明', '李美玲', 'David Lin']);
    const footer = findShapes(xml).find((s) => shapeName(s.text) === 'Footer')!.text;
    expect(firstOffset(footer)).toEqual({ x: 40000, y: 3894775 });
    expect(firstExtent(footer)).toEqual({ cx: 5400000, cy: 1150000 });
  });

  it('generates title and footer when the names shared their box with them', () => {
    const shared = slideXml(
      box(7, 'All', ['❤️12月份生日的家人們❤️', '王小明', '我們將在午餐聚會時禱告祝福'], [0, 0, 9144000, 5000000]),
    );
    const xml = fillBirthdaySlide(shared, '甲\n乙');
    expect(names(xml).sort()).toEqual(['Birthday Footer', 'Birthday Name 0', 'Birthday Name 1', 'Birthday Title']);
    expect(extractTexts(xml)).toContain('12月份生日的家人們');
  });
});

describe('announcement, verse and repairs', () => {
  const slide25 = slideXml(
    box(2, 'Title', ['標題'], [300000, 200000, 8000000, 900000], '<a:bodyPr anchor="b"/>') +
      box(3, 'Body', ['內容'], [300000, 1200000, 8000000, 2500000], '<a:bodyPr anchor="t"/>') +
      box(4, 'Note', ['小字'], [300000, 4800000, 8000000, 300000], '<a:bodyPr anchor="t"/>'),
  );

  it('writes title and body, one paragraph a line, and leaves other shapes alone', () => {
    const xml = writeAnnouncement(slide25, ' 聚會 ', '第一行\r\n\n第三行 <b>', 'announcement');
    expect(extractTexts(xml)).toEqual(['聚會', '第一行', '第三行 <b>', '小字']);
    expect(xml.match(/<a:p>/g)?.length).toBe(1 + 3 + 1);
    const theme = writeAnnouncement(slide25, '', 'a\n\nb', 'theme');
    expect(theme.match(/<a:r>/g)?.length).toBe(1 + 2 + 1);
  });

  it('shrinks the verse to its box, scaling every size', () => {
    const verse = box(5, 'Google Shape;475;p35', ['「一段很長的經文」'.repeat(12)], [0, 0, 4000000, 2000000]);
    const xml = fitVerse(slideXml(verse));
    const size = Number(/sz="(\d+)"/.exec(xml)![1]);
    expect(size).toBeLessThan(4000);
    expect(size).toBeGreaterThanOrEqual(1600);
    expect(fitVerse(slideXml(box(5, 'Google Shape;475;p35', ['短'], [0, 0, 4000000, 2000000])))).toContain('sz="4000"');
  });

  it('lifts a staff meeting heading placed above the slide', () => {
    const xml = slideXml(box(2, 'Heading', ['2026年6月同工會'], [0, -300000, 9144000, 800000]));
    expect(firstOffset(findShapes(repairTemplateSlide(31, xml))[0].text)?.y).toBe(0);
    expect(repairTemplateSlide(32, xml)).toBe(xml);
  });
});
