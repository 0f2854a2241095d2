// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { strToU8, zipSync } from 'fflate';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setLanguage } from '../i18n';
import { loadSlideModel } from './cache';
import { FLUSH_TEXT_EVENT, TEXT_PENDING_EVENT } from './TextEditor';
import { SlideView, type SlideViewProps } from './SlideView';
import { NS, PNG_1PX, sld, sp } from './testing';

const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const picture =
  '<p:pic><p:nvPicPr><p:cNvPr id="7" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"/><a:stretch/></p:blipFill>' +
  '<p:spPr><a:xfrm><a:off x="4572000" y="2571750"/><a:ext cx="1828800" cy="1028700"/></a:xfrm></p:spPr></p:pic>';
const paragraphs =
  '<a:p><a:r><a:rPr sz="2000"/><a:t>Hello</a:t></a:r></a:p><a:p><a:r><a:rPr/><a:t>world</a:t></a:r></a:p>';
const deck = zipSync({
  'ppt/presentation.xml': strToU8(`<p:presentation ${NS}><p:sldSz cx="9144000" cy="5143500"/></p:presentation>`),
  'ppt/slides/slide1.xml': strToU8(sld(sp(paragraphs) + picture)),
  'ppt/slides/_rels/slide1.xml.rels': strToU8(
    `<Relationships xmlns="x"><Relationship Id="rId2" Type="${REL}/image" Target="../media/image1.png"/></Relationships>`,
  ),
  'ppt/media/image1.png': PNG_1PX,
});
const slide = { slidePath: 'ppt/slides/slide1.xml' };

beforeAll(async () => {
  setLanguage('en');
  URL.createObjectURL ??= () => 'blob:test';
  URL.revokeObjectURL ??= () => undefined;
  await loadSlideModel(deck, slide.slidePath);
  window.requestAnimationFrame = (callback) => setTimeout(() => callback(0), 0) as unknown as number;
});
afterEach(cleanup);

function view(props: Partial<SlideViewProps> = {}) {
  const calls = {
    text: vi.fn(),
    shape: vi.fn(),
    selection: vi.fn(),
    element: vi.fn(),
    move: vi.fn(),
    resize: vi.fn(),
  };
  const pending: boolean[] = [];
  const onPending = (e: Event) => pending.push((e as CustomEvent<boolean>).detail);
  window.addEventListener(TEXT_PENDING_EVENT, onPending);
  const result = render(
    <SlideView
      slide={slide}
      pptx={deck}
      editable
      onShapeTextChange={calls.text}
      onSelectShape={calls.shape}
      onTextSelectionChange={calls.selection}
      onSelectElement={calls.element}
      onMoveElement={calls.move}
      onResizeElement={calls.resize}
      {...props}
    />,
  );
  const frame = result.container.querySelector('.slide-frame') as HTMLElement;
  frame.getBoundingClientRect = () => ({ left: 0, top: 0, width: 1000, height: 562.5 }) as DOMRect;
  return { ...result, calls, pending, frame, stop: () => window.removeEventListener(TEXT_PENDING_EVENT, onPending) };
}

function openEditor() {
  fireEvent.click(screen.getByLabelText('Edit text'));
  return screen.getByRole('textbox');
}

function type(editor: HTMLElement, text: string) {
  const last = editor.lastElementChild!;
  last.appendChild(document.createTextNode(text));
  fireEvent.input(editor);
}

describe('text editing', () => {
  it('opens with the box text, commits once on Ctrl+Enter and reports pending text', () => {
    const { calls, pending, stop } = view();
    const editor = openEditor();
    expect(calls.shape).toHaveBeenCalledWith(0, expect.objectContaining({ text: 'Hello\nworld', fontSizePt: 20 }));
    expect(calls.element).toHaveBeenCalledWith(2);
    expect(calls.selection).toHaveBeenCalledWith({ elementId: 2, start: 0, end: 0 });
    type(editor, '!');
    fireEvent.keyDown(editor, { key: 'Enter', ctrlKey: true });
    fireEvent.blur(editor);
    window.dispatchEvent(new Event(FLUSH_TEXT_EVENT));
    expect(calls.text).toHaveBeenCalledTimes(1);
    expect(calls.text).toHaveBeenCalledWith(0, { text: 'Hello\nworld!' });
    expect(pending).toEqual([true, false]);
    expect(screen.queryByRole('textbox')).toBeNull();
    stop();
  });

  it('closes on Escape without committing and clears the text selection', () => {
    const { calls, stop } = view();
    const editor = openEditor();
    type(editor, ' changed');
    fireEvent.keyDown(editor, { key: 'Escape' });
    expect(calls.text).not.toHaveBeenCalled();
    expect(calls.selection).toHaveBeenLastCalledWith(undefined);
    stop();
  });

  it('commits on the flush event, and an unchanged text calls nothing', () => {
    const first = view();
    type(openEditor(), 'X');
    act(() => void window.dispatchEvent(new Event(FLUSH_TEXT_EVENT)));
    expect(first.calls.text).toHaveBeenCalledWith(0, { text: 'Hello\nworldX' });
    first.stop();
    cleanup();
    const second = view();
    openEditor();
    act(() => void window.dispatchEvent(new Event(FLUSH_TEXT_EVENT)));
    expect(second.calls.text).not.toHaveBeenCalled();
    second.stop();
  });

  it('commits and clears every selection when the slide outside any element is pressed', () => {
    const { calls, frame, stop } = view();
    type(openEditor(), '+');
    fireEvent.pointerDown(frame);
    expect(calls.text).toHaveBeenCalledWith(0, { text: 'Hello\nworld+' });
    expect(calls.shape).toHaveBeenLastCalledWith(undefined);
    expect(calls.element).toHaveBeenLastCalledWith(undefined);
    expect(calls.selection).toHaveBeenLastCalledWith(undefined);
    stop();
  });

  it('pastes rich text as plain text with line breaks', () => {
    const { calls, stop } = view();
    const editor = openEditor();
    const range = document.createRange();
    range.selectNodeContents(editor.lastElementChild!);
    range.collapse(false);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    const data = new Map([
      ['text/plain', 'bold\r\nline'],
      ['text/html', '<b>bold</b><br>line'],
    ]);
    fireEvent.paste(editor, { clipboardData: { getData: (type: string) => data.get(type) ?? '' } });
    expect(editor.innerHTML).not.toContain('<b>');
    fireEvent.keyDown(editor, { key: 'Enter', metaKey: true });
    expect(calls.text).toHaveBeenCalledWith(0, { text: 'Hello\nworldbold\nline' });
    stop();
  });

  it('commits when focus leaves for anything but the ribbon, checked a frame later', async () => {
    const ribbon = document.createElement('button');
    ribbon.setAttribute('data-slide-ribbon', '');
    document.body.appendChild(ribbon);
    const { calls, stop } = view();
    const editor = openEditor();
    type(editor, '?');
    ribbon.focus();
    fireEvent.blur(editor);
    await act(() => new Promise((r) => setTimeout(r, 5)));
    expect(calls.text).not.toHaveBeenCalled();
    ribbon.blur();
    fireEvent.blur(editor);
    await act(() => new Promise((r) => setTimeout(r, 5)));
    expect(calls.text).toHaveBeenCalledWith(0, { text: 'Hello\nworld?' });
    ribbon.remove();
    stop();
  });
});

describe('moving and resizing', () => {
  const pointer = (target: Element | Window, type: string, x: number, y: number) =>
    fireEvent(target, new PointerEvent(type, { clientX: x, clientY: y, button: 0, bubbles: true }));

  it('reports a drag of a picture as a move in percent, and ignores a tremor', () => {
    const { container, calls, stop } = view();
    const image = container.querySelector('.slide-image')!;
    pointer(image, 'pointerdown', 100, 100);
    pointer(window, 'pointermove', 200, 156.25);
    pointer(window, 'pointerup', 200, 156.25);
    expect(calls.element).toHaveBeenCalledWith(7);
    expect(calls.move).toHaveBeenCalledTimes(1);
    const [id, dx, dy] = calls.move.mock.calls[0];
    expect([id, dx, dy.toFixed(3)]).toEqual([7, 10, '10.000']);
    pointer(image, 'pointerdown', 100, 100);
    pointer(window, 'pointerup', 100.4, 100);
    expect(calls.move).toHaveBeenCalledTimes(1);
    stop();
  });

  it.each([
    ['e', 100, 0, { leftPct: 50, topPct: 50, widthPct: 30, heightPct: 20 }],
    ['w dragged past the east edge', -1, 0, { leftPct: 68.5, topPct: 50, widthPct: 1.5, heightPct: 20 }],
    ['se', 50, -56.25, { leftPct: 50, topPct: 50, widthPct: 25, heightPct: 10 }],
  ])('resizes from the %s handle', (name, dxPx, dyPx, box) => {
    const handle = name.split(' ')[0];
    const { container, calls, stop } = view({ selectedElementId: 7 });
    const target = container.querySelector(`[data-handle="${handle}"]`)!;
    const x = handle === 'w' ? 1000 : dxPx;
    pointer(target, 'pointerdown', 0, 0);
    pointer(window, 'pointerup', x, dyPx);
    expect(calls.resize).toHaveBeenCalledTimes(1);
    const [id, reported] = calls.resize.mock.calls[0];
    expect(id).toBe(7);
    for (const key of Object.keys(box) as (keyof typeof box)[]) expect(reported[key]).toBeCloseTo(box[key], 5);
    stop();
  });
});

it('draws the footer bar at the bottom edge and raises the edited box', async () => {
  const bar =
    '<p:sp><p:nvSpPr><p:cNvPr id="9" name="Footer"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="0" y="4114800"/><a:ext cx="9144000" cy="514350"/></a:xfrm>' +
    '<a:solidFill><a:srgbClr val="BFC7CA"/></a:solidFill></p:spPr></p:sp>';
  const xml = sld(sp(paragraphs) + bar);
  await loadSlideModel(deck, slide.slidePath, xml);
  const { container, stop } = view({ slideXmlOverride: xml, selectedShapeIndex: 0 });
  const layers = [...container.querySelectorAll<HTMLElement>('.slide-layer')];
  expect(layers.map((l) => [l.style.top, l.style.zIndex])).toEqual([
    ['20%', '4000'],
    ['90%', '2'],
  ]);
  stop();
});

describe('lines', () => {
  const line =
    '<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="9" name="Line"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>' +
    '<a:xfrm><a:off x="914400" y="2571750"/><a:ext cx="4572000" cy="0"/></a:xfrm><a:prstGeom prst="straightConnector1"><a:avLst/></a:prstGeom>' +
    '<a:ln w="19050"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:tailEnd type="triangle"/></a:ln></p:spPr></p:cxnSp>';
  const xml = sld(line);

  it('draws a flat line with its arrowhead and selects it from the band around the stroke', async () => {
    await loadSlideModel(deck, slide.slidePath, xml);
    const { container, calls } = view({ slideXmlOverride: xml });
    const svgLine = container.querySelector('.slide-outline-line line')!;
    expect(svgLine.getAttribute('stroke')).toBe('#000000');
    expect(svgLine.getAttribute('marker-end')).toMatch(/^url\(#/);
    fireEvent.pointerDown(container.querySelector('.slide-line-hit')!, { button: 0, pointerId: 1 });
    expect(calls.element).toHaveBeenCalledWith(9);
  });
});
