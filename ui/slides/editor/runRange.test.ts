// Run formatting of a stretch of a text box's text, as input XML and range → expected XML: the
// runs the stretch cuts are split and only the stretch is formatted, in schema order.
import { describe, expect, it } from 'vitest';
import { applyElementCommand } from './commands';
import type { RunEdit } from './runFormat';
import { applyRunEditInRange, readRunFormatAt, type TextRange } from './runRange';
import { context, sessionOn, tree, wrap } from './testing';

describe('a stretch of text', () => {
  const body = (...paragraphs: string[]) =>
    `<p:sp><p:txBody><a:bodyPr/>${paragraphs.map((p) => `<a:p>${p}<a:endParaRPr lang="en-US"/></a:p>`).join('')}</p:txBody></p:sp>`;
  const r = (props: string, text: string) => `<a:r>${props}<a:t>${text}</a:t></a:r>`;
  const latin = '<a:latin typeface="Georgia"/>';
  const red = '<a:solidFill><a:srgbClr val="C00000"/></a:solidFill>';
  // Offsets count the text as the editor shows it: "Grace and peace", a blank line left out, "Amen".
  const cases: [string, string, TextRange, RunEdit, string][] = [
    [
      'inside one run splits it into three',
      body(r('<a:rPr lang="en-US" sz="2000"/>', 'Grace and peace')),
      { start: 6, end: 9 },
      { bold: true },
      body(
        r('<a:rPr lang="en-US" sz="2000"/>', 'Grace ') +
          r('<a:rPr lang="en-US" sz="2000" b="1"/>', 'and') +
          r('<a:rPr lang="en-US" sz="2000"/>', ' peace'),
      ),
    ],
    [
      'across two runs, a bare one given properties only where formatted',
      body(r('<a:rPr i="1"/>', 'Hello ') + r('', 'world')),
      { start: 3, end: 8 },
      { underline: true },
      body(
        r('<a:rPr i="1"/>', 'Hel') +
          r('<a:rPr i="1" u="sng"/>', 'lo ') +
          r('<a:rPr lang="zh-CN" u="sng"/>', 'wo') +
          r('', 'rld'),
      ),
    ],
    [
      'the whole text over paragraphs, the blank one left alone and nothing split',
      body(r('<a:rPr lang="en-US"/>', 'Amen'), r('<a:rPr lang="en-US"/>', ' '), r('<a:rPr lang="en-US"/>', 'Go')),
      { start: 0, end: 7 },
      { size: 30 },
      body(
        r('<a:rPr lang="en-US" sz="3000"/>', 'Amen'),
        r('<a:rPr lang="en-US"/>', ' '),
        r('<a:rPr lang="en-US" sz="3000"/>', 'Go'),
      ),
    ],
    [
      'a stretch given from its end, starting at a paragraph break',
      body(r('', 'Amen'), r('', 'Go')),
      { start: 6, end: 4 },
      { italic: true },
      body(r('', 'Amen'), r('<a:rPr lang="zh-CN" i="1"/>', 'G') + r('', 'o')),
    ],
    [
      'colour keeps the schema order of the formatted piece',
      body(r(`<a:rPr lang="en-US">${latin}</a:rPr>`, 'Holy holy')),
      { start: 5, end: 9 },
      { color: 'c00000' },
      body(
        r(`<a:rPr lang="en-US">${latin}</a:rPr>`, 'Holy ') + r(`<a:rPr lang="en-US">${red}${latin}</a:rPr>`, 'holy'),
      ),
    ],
    [
      'escaped text is cut by characters, not by entities',
      body(r('', 'a &amp; b')),
      { start: 2, end: 3 },
      { bold: true },
      body(r('', 'a ') + r('<a:rPr lang="zh-CN" b="1"/>', '&amp;') + r('', ' b')),
    ],
    [
      'a caret formats the whole run it stands in',
      body(r('', 'One ') + r('<a:rPr b="1"/>', 'two')),
      { start: 5, end: 5 },
      { bold: false },
      body(r('', 'One ') + r('<a:rPr b="0"/>', 'two')),
    ],
    [
      'a caret at the end of the text formats the run ending there',
      body(r('', 'One ') + r('', 'two')),
      { start: 7, end: 7 },
      { strike: true },
      body(r('', 'One ') + r('<a:rPr lang="zh-CN" strike="sngStrike"/>', 'two')),
    ],
  ];
  it.each(cases)('%s', (_, input, range, edit, expected) =>
    expect(applyRunEditInRange(input, range, edit)).toBe(expected),
  );

  it('goes through the command with the range, the whole element without one', () => {
    const slide = wrap(body(r('', 'Grace and peace')));
    const stretch = applyElementCommand(
      slide,
      2,
      { type: 'runFormat', edit: { bold: true }, range: { start: 0, end: 5 } },
      context,
    );
    expect(stretch?.xml).toContain(`${r('<a:rPr lang="zh-CN" b="1"/>', 'Grace')}${r('', ' and peace')}`);
    const whole = applyElementCommand(slide, 2, { type: 'runFormat', edit: { bold: true } }, context);
    expect(whole?.xml).toContain(r('<a:rPr lang="zh-CN" b="1"/>', 'Grace and peace'));
    expect(whole?.xml).toContain('<a:endParaRPr lang="en-US" b="1"/>');
  });

  it('shows the format of the first run the stretch reaches', () => {
    const shape = body(r('', 'plain ') + r('<a:rPr b="1" sz="2400"/>', 'bold'));
    expect(readRunFormatAt(shape, { start: 7, end: 9 })).toMatchObject({ bold: true, size: 24 });
    expect(readRunFormatAt(shape, { start: 2, end: 9 }).bold).toBe(false);
    expect(readRunFormatAt(shape, null).bold).toBe(false);
  });
});

const textShape = (id: number, props: string, text = 'x') =>
  `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="T${id}"/></p:nvSpPr><p:txBody><a:bodyPr/><a:p><a:r>${props}<a:t>${text}</a:t></a:r></a:p></p:txBody></p:sp>`;

describe('format painter', () => {
  it('carries the first run format to the next element selected, once', () => {
    const styled = '<a:rPr lang="en-US" sz="3200" b="1"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:rPr>';
    const session = sessionOn(tree(textShape(2, styled), textShape(3, '<a:rPr lang="en-US"/>')));
    session.selectElement(2);
    session.toggleFormatPainter();
    session.selectElement(3);
    const painted = session.currentXml()!;
    expect(painted).toContain(
      '<a:rPr lang="en-US" b="1" i="0" u="none" strike="noStrike" sz="3200"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:rPr><a:t>x</a:t></a:r></a:p></p:txBody></p:sp></p:spTree>',
    );
    expect(session.getState().painter).toBeNull();
  });
});

describe('formatting the chosen stretch in the session', () => {
  it('formats only the stretch of the selected element, undoes in one step, and forgets it on a new selection', () => {
    const original = tree(textShape(2, '<a:rPr lang="en-US"/>', 'Grace and peace'), textShape(3, ''));
    const session = sessionOn(original);
    session.selectElement(2);
    session.setTextRange({ elementId: 2, start: 6, end: 9 });
    expect(session.command({ type: 'runFormat', edit: { italic: true } })).toBe(true);
    expect(session.currentXml()).toContain(
      '<a:r><a:rPr lang="en-US"/><a:t>Grace </a:t></a:r><a:r><a:rPr lang="en-US" i="1"/><a:t>and</a:t></a:r>',
    );
    session.undo();
    expect(session.currentXml()).toBe(original);

    // A stretch chosen in another element is not this one's.
    session.selectElement(3);
    session.setTextRange({ elementId: 2, start: 0, end: 5 });
    expect(session.selectedTextRange).toBeNull();
    session.selectElement(2);
    expect(session.selectedTextRange).toBeNull();
    session.command({ type: 'runFormat', edit: { bold: true } });
    expect(session.currentXml()).toContain('<a:r><a:rPr lang="en-US" b="1"/><a:t>Grace and peace</a:t></a:r>');
  });
});
