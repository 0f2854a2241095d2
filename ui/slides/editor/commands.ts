// The element commands of the menu bar and toolbar as changes of one slide's XML. Each takes
// the slide and the selected element and answers the new slide and selection, or undefined
// when nothing applies (no selection, no text body, an unknown element).
import { escapeXml } from '../../presentation';
import type { PercentBox } from '../drag';
import {
  appendElement,
  findElementById,
  nextElementId,
  percentToEmu,
  readBox,
  removeElement,
  replaceElement,
  writeBox,
} from '../elements';
import type { SlideSize } from '../model';
import {
  alignElement,
  moveElement,
  orderElement,
  pastedCopy,
  setShapeFill,
  setShapeLine,
  type SlideAlign,
  type Stacking,
} from './arrange';
import { fieldXml, shapeXml, tableXml, textBoxXml, wordArtXml, type FieldKind, type ShapePreset } from './newElements';
import { applyBodyEdit, applyParagraphEdit, type BodyEdit, type ParagraphEdit } from './paragraphFormat';
import { applyRunEdit, type RunEdit } from './runFormat';
import { applyRunEditInRange, type TextRange } from './runRange';
import { applyCaseChange, type CaseChange } from './textCase';

export type ElementCommand =
  | { readonly type: 'runFormat'; readonly edit: RunEdit; readonly range?: TextRange }
  | { readonly type: 'paragraphFormat'; readonly edit: ParagraphEdit }
  | { readonly type: 'bodyFormat'; readonly edit: BodyEdit }
  | { readonly type: 'changeCase'; readonly change: CaseChange }
  | { readonly type: 'insertSymbol'; readonly symbol: string }
  | { readonly type: 'insertTextBox' }
  | { readonly type: 'insertWordArt' }
  | { readonly type: 'insertTable'; readonly rows: number; readonly columns: number }
  | { readonly type: 'insertField'; readonly kind: FieldKind }
  | { readonly type: 'insertShape'; readonly preset: ShapePreset }
  | { readonly type: 'setShapeFill'; readonly colour: string | null }
  | { readonly type: 'setShapeLine'; readonly colour: string | null }
  | { readonly type: 'orderShape'; readonly order: Stacking }
  | { readonly type: 'alignShape'; readonly align: SlideAlign }
  | { readonly type: 'move'; readonly dxPct: number; readonly dyPct: number }
  | { readonly type: 'resize'; readonly box: PercentBox }
  | { readonly type: 'deleteSelection' }
  | { readonly type: 'paste'; readonly xml: string };

/** Texts new elements start with, from the message tables. */
export interface CommandTexts {
  readonly newTextBox: string;
  readonly wordArt: string;
  readonly footer: string;
  readonly pastedSuffix: string;
}

export interface CommandContext {
  readonly size: SlideSize;
  readonly texts: CommandTexts;
}

export interface CommandResult {
  readonly xml: string;
  readonly selected: number | null;
}

const hasText = (xml: string) => /<p:txBody[\s>]/.test(xml);

/** Which commands change the selected element's text (they need a text body). */
const TEXT_COMMANDS = new Set(['runFormat', 'paragraphFormat', 'bodyFormat', 'changeCase', 'insertSymbol']);

function appendSymbol(elementXml: string, symbol: string): string {
  const lastText = elementXml.lastIndexOf('</a:t>');
  if (lastText >= 0) return elementXml.slice(0, lastText) + escapeXml(symbol) + elementXml.slice(lastText);
  const lastParagraph = elementXml.lastIndexOf('</a:p>');
  if (lastParagraph < 0) return elementXml;
  // a:endParaRPr closes the paragraph, so the run goes before it.
  const end = elementXml.lastIndexOf('<a:endParaRPr', lastParagraph);
  const paragraphStart = elementXml.lastIndexOf('<a:p>', lastParagraph);
  const at = end > paragraphStart ? end : lastParagraph;
  const run = `<a:r><a:rPr lang="zh-CN"/><a:t>${escapeXml(symbol)}</a:t></a:r>`;
  return elementXml.slice(0, at) + run + elementXml.slice(at);
}

function editSelected(slideXml: string, id: number, command: ElementCommand, size: SlideSize): string | undefined {
  const element = findElementById(slideXml, id);
  if (!element) return undefined;
  if (TEXT_COMMANDS.has(command.type) && !hasText(element.xml)) return undefined;
  let next: string;
  switch (command.type) {
    case 'runFormat':
      next = command.range
        ? applyRunEditInRange(element.xml, command.range, command.edit)
        : applyRunEdit(element.xml, command.edit);
      break;
    case 'paragraphFormat':
      next = applyParagraphEdit(element.xml, command.edit);
      break;
    case 'bodyFormat':
      next = applyBodyEdit(element.xml, command.edit);
      break;
    case 'changeCase':
      next = applyCaseChange(element.xml, command.change);
      break;
    case 'insertSymbol':
      next = appendSymbol(element.xml, command.symbol);
      break;
    case 'setShapeFill':
      next = setShapeFill(element.xml, command.colour);
      break;
    case 'setShapeLine':
      next = setShapeLine(element.xml, command.colour);
      break;
    case 'alignShape':
      next = alignElement(element.xml, size, command.align);
      break;
    case 'move':
      next = moveElement(element.xml, size, command.dxPct, command.dyPct);
      break;
    case 'resize': {
      const b = command.box;
      if (!readBox(element.xml)) return undefined;
      next = writeBox(element.xml, {
        x: percentToEmu(b.leftPct, size.cx),
        y: percentToEmu(b.topPct, size.cy),
        cx: percentToEmu(b.widthPct, size.cx),
        cy: percentToEmu(b.heightPct, size.cy),
      });
      break;
    }
    default:
      return undefined;
  }
  return replaceElement(slideXml, element, next);
}

export function applyElementCommand(
  slideXml: string,
  selected: number | null,
  command: ElementCommand,
  context: CommandContext,
): CommandResult | undefined {
  const { size, texts } = context;
  const append = (make: (id: number) => string): CommandResult => {
    const id = nextElementId(slideXml);
    return { xml: appendElement(slideXml, make(id)), selected: id };
  };
  switch (command.type) {
    case 'insertTextBox':
      return append((id) => textBoxXml(id, size, texts.newTextBox));
    case 'insertWordArt':
      return append((id) => wordArtXml(id, size, texts.wordArt));
    case 'insertTable':
      return append((id) => tableXml(id, size, command.rows, command.columns));
    case 'insertField':
      return append((id) => fieldXml(id, size, command.kind, texts.footer));
    case 'insertShape':
      return append((id) => shapeXml(id, size, command.preset));
    case 'paste': {
      const copy = pastedCopy(slideXml, command.xml, texts.pastedSuffix);
      return { xml: appendElement(slideXml, copy.xml), selected: copy.id };
    }
    default:
      break;
  }
  if (selected === null) return undefined;
  if (command.type === 'orderShape') return { xml: orderElement(slideXml, selected, command.order), selected };
  if (command.type === 'deleteSelection') {
    const element = findElementById(slideXml, selected);
    return element ? { xml: removeElement(slideXml, element), selected: null } : undefined;
  }
  const xml = editSelected(slideXml, selected, command, size);
  return xml === undefined ? undefined : { xml, selected };
}
