import { describe, expect, it } from 'vitest';
import type { Paragraph, Run, ShapeLayer } from './model';
import {
  cssFontFamily,
  dateSplit,
  fallbackFamilies,
  fontSizeCqw,
  footerOffset,
  isSeparator,
  shapeRole,
  weeklySplit,
} from './layout';

const run = (text: string): Run => ({ text, color: '#000000', bold: false, italic: false, fontSizePt: 20 });
const para = (...texts: string[]): Paragraph => ({
  runs: texts.map(run),
  align: 'left',
  lineSpacing: 1,
  spaceBeforePt: 0,
  spaceAfterPt: 0,
});

function shape(box: Partial<ShapeLayer>): ShapeLayer {
  return {
    kind: 'shape',
    elementId: 1,
    left: 0,
    top: 50,
    width: 50,
    height: 10,
    paragraphs: [],
    valign: 'top',
    autoFit: false,
    wrapNone: false,
    paddingPct: { top: 0, right: 0, bottom: 0, left: 0 },
    clipOverflow: false,
    ...box,
  };
}

describe('shape roles', () => {
  it.each([
    ['wide filled band at the top', { top: 5, width: 95, height: 20, fill: '#123456' }, 'header'],
    ['brand blue near the top, any size', { top: 10, width: 30, height: 60, fill: '#0b5394' }, 'header'],
    ['wide band without fill is no header', { top: 5, width: 95, height: 20 }, 'default'],
    ['grey bar at the bottom', { top: 90, width: 100, height: 10, fill: '#cfd8dc' }, 'footer'],
    ['narrow grey bar', { top: 90, width: 80, height: 10, fill: '#CFD8DC' }, 'default'],
    ['date line', { top: 15, height: 14 }, 'date'],
    ['date line ends below 28', { top: 28, height: 14 }, 'default'],
    ['prayer block', { top: 30, height: 40 }, 'prayer'],
    ['prayer block too short', { top: 30, height: 35 }, 'default'],
    [
      'weekly meetings',
      { top: 30, height: 40, paragraphs: [para('週二', '晚上 7:30 禱告會'), para('週日', '上午十點')] },
      'weekly',
    ],
    ['only Mondays is not weekly', { top: 30, height: 40, paragraphs: [para('週一 9:30 同工會')] }, 'prayer'],
    ['one line without 週 is not weekly', { paragraphs: [para('週三 8:00 查經'), para('小組')] }, 'default'],
    ['paused week counts', { paragraphs: [para('週五本週暫停')] }, 'weekly'],
  ])('%s', (_, box, role) => expect(shapeRole(shape(box))).toBe(role));
});

describe('footer offset', () => {
  it.each([
    ['bar ends at 90: everything moves down 10', 80, 10, 10],
    ['bar meets the edge', 90, 10, 0],
    ['bar ends at 98 exactly', 88, 10, 0],
  ])('%s', (_, top, height, offset) => {
    expect(footerOffset([shape({ top, height, width: 100, fill: '#BFC7CA' })])).toBeCloseTo(offset);
  });
  it('is 0 without a footer bar', () => expect(footerOffset([shape({})])).toBe(0));
});

describe('splits', () => {
  const texts = (runs: readonly Run[]) => runs.map((r) => r.text);

  it.each([
    [['週二', '晚上 7:30 禱告會'], ['週二'], ['晚上 7:30 禱告會']],
    [['週三  ', ' ', '  19:30   查經'], ['週三'], ['19:30 查經']],
    [['週六', '本週暫停'], ['週六'], ['本週暫停']],
    [['週日 主日崇拜'], ['週日 主日崇拜'], []],
  ])('weekly %j', (runs, left, right) => {
    const split = weeklySplit(runs.map(run));
    expect([texts(split.left), texts(split.right)]).toEqual([left, right]);
  });

  it.each([
    [['12/25', '  ', '10:00'], 'preserve'],
    [
      ['12/25 ', ' ', '10:00 聖誕崇拜', ' 備註'],
      [['12/25'], ['10:00 聖誕崇拜', ' 備註']],
    ],
    [['10:00', ' 聖誕崇拜'], undefined],
    [['12/25', ' 聖誕'], undefined],
    [['12/25 10:00'], undefined],
  ])('date %j', (runs, expected) => {
    const split = dateSplit(runs.map(run));
    expect(split && split !== 'preserve' ? [texts(split.left), texts(split.right)] : split).toEqual(expected);
  });
});

it.each([
  ['--------', true],
  ['— — — — ', true],
  ['________________', true],
  ['────────', true],
  ['-------', false],
  ['---x----', false],
])('separator %j is %s', (text, expected) => expect(isSeparator(text)).toBe(expected));

describe('typeface fallbacks', () => {
  it.each([
    ['DFKai-SB', 'BiauKaiTC'],
    ['標楷體', 'BiauKaiTC'],
    ['微軟正黑體', 'PingFang TC'],
    ['Microsoft YaHei', 'PingFang TC'],
    ['Roboto Slab', 'Roboto Slab'],
    ['PMingLiU', 'Songti TC'],
    ['Lato Light', 'Lato'],
    ['Corbel', 'Corbel'],
    ['Great-Vibes', 'Great Vibes'],
    ['Hiragino Sans', 'PingFang TC'],
    ['Arial', 'Segoe UI'],
  ])('%s falls back to %s first', (name, first) => expect(fallbackFamilies(name)[0]).toBe(first));

  it('puts shipped stand-ins and a Chinese face before the generic family', () => {
    expect(cssFontFamily('Corbel')).toBe(
      '"Corbel", "Calibri", "Candara", "Segoe UI", "Source Sans 3", "Carlito", "Noto Sans TC", sans-serif',
    );
    expect(cssFontFamily('Songti SC').endsWith('"Noto Serif TC", "Noto Serif CJK TC", serif')).toBe(true);
    expect(cssFontFamily(undefined)).toBe('"Segoe UI", "Source Sans 3", "Noto Sans TC", system-ui, sans-serif');
  });
});

it.each([
  [72, 1, 720, 10],
  [36, 0.5, 720, 2.5],
  [72, 1, 960, 7.5],
])('%i pt × %f on a %i pt wide slide is %f %% of the width', (pt, f, width, pct) => {
  expect(fontSizeCqw(pt, f, width)).toBeCloseTo(pct);
});
