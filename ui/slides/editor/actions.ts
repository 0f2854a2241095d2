// The editor's command set by name, shared by the menu bar, the toolbar and the keyboard. Each
// action knows whether it is enabled right now and what it does.
import type { MessageKey } from '../../i18n';
import { findElementById } from '../elements';
import type { ElementCommand } from './commands';
import { readParagraphFormat } from './paragraphFormat';
import { readRunFormatAt } from './runRange';
import type { EditorSession } from './session';
import { canAddAfter, canSkip } from './slideList';

export interface ActionContext {
  readonly session: EditorSession;
  readonly locked: boolean;
  readonly dirty: boolean;
  readonly save: () => void;
  readonly discard: () => void;
  readonly skipSlide: () => void;
  readonly openFind: (replace: boolean) => void;
  readonly pickPicture: () => void;
  readonly askLink: () => void;
}

export interface Action {
  readonly label: MessageKey;
  readonly enabled: boolean;
  readonly run: () => void;
}

type ActionTable = Record<string, Action>;

function selectedElementXml(session: EditorSession): string | undefined {
  const xml = session.currentXml();
  const id = session.getState().selected;
  return xml !== undefined && id !== null ? findElementById(xml, id)?.xml : undefined;
}

export function hasTextSelection(session: EditorSession): boolean {
  return session.canEditElements && /<p:txBody[\s>]/.test(selectedElementXml(session) ?? '');
}

/** Element commands need an editable slide; text ones a selected element with a text body. */
export function elementAction(
  session: EditorSession,
  label: MessageKey,
  command: ElementCommand,
  needs: 'none' | 'element' | 'text',
): Action {
  const s = session.getState();
  const enabled =
    session.canEditElements &&
    (needs === 'none' || (needs === 'element' ? s.selected !== null : hasTextSelection(session)));
  return { label, enabled, run: () => void session.command(command) };
}

/** A run toggle from the current state of the selection's first run. */
export function toggleAction(
  session: EditorSession,
  label: MessageKey,
  flag: 'bold' | 'italic' | 'underline' | 'strike' | 'shadow',
): Action {
  const on = readRunFormatAt(selectedElementXml(session) ?? '', session.selectedTextRange)[flag];
  return elementAction(session, label, { type: 'runFormat', edit: { [flag]: !on } }, 'text');
}

/** Symbols offered by the Insert menu, added at the end of the selected element's text. */
export const SYMBOLS = ['©', '®', '™', '°', '±', '×', '÷', '…', '—', '←', '→', '↑', '↓', '✓', '★', '♪', '†', '§'];

export function editorActions(c: ActionContext): ActionTable {
  const { session } = c;
  const s = session.getState();
  const current = session.current;
  const busy = s.saving || s.loading;
  const structure = !c.locked && !busy;
  const el = (label: MessageKey, command: ElementCommand, needs: 'none' | 'element' | 'text') =>
    elementAction(session, label, command, needs);
  const bullet = readParagraphFormat(selectedElementXml(session) ?? '').bullet;
  const symbols = Object.fromEntries(
    SYMBOLS.map((symbol) => [`symbol:${symbol}`, el('ppt.ribbon.symbol', { type: 'insertSymbol', symbol }, 'text')]),
  );
  return {
    ...symbols,
    save: { label: 'slides.save', enabled: c.dirty && !busy, run: c.save },
    discard: { label: 'preview.discard', enabled: c.dirty && !busy, run: c.discard },
    undo: { label: 'ppt.ribbon.undo', enabled: s.history.undo.length > 0 && !busy, run: () => session.undo() },
    redo: { label: 'ppt.ribbon.redo', enabled: s.history.redo.length > 0 && !busy, run: () => session.redo() },
    cut: {
      label: 'ppt.ribbon.cut',
      enabled: session.canEditElements && s.selected !== null,
      run: () => session.copy(true),
    },
    copy: { label: 'ppt.ribbon.copy', enabled: s.selected !== null, run: () => session.copy() },
    paste: { label: 'ppt.ribbon.paste', enabled: session.canEditElements && !!s.clipboard, run: () => session.paste() },
    duplicateSelection: {
      label: 'ppt.ribbon.duplicate',
      enabled: session.canEditElements && s.selected !== null,
      run: () => session.duplicateSelection(),
    },
    deleteSelection: el('ppt.ribbon.delete', { type: 'deleteSelection' }, 'element'),
    find: { label: 'ppt.ribbon.find', enabled: session.canEditElements, run: () => c.openFind(false) },
    replace: { label: 'ppt.ribbon.replace', enabled: session.canEditElements, run: () => c.openFind(true) },
    formatPainter: {
      label: 'ppt.ribbon.formatPainter',
      enabled: hasTextSelection(session) || !!s.painter,
      run: () => session.toggleFormatPainter(),
    },
    clearFormatting: el('ppt.ribbon.clearFormatting', { type: 'runFormat', edit: { clear: true } }, 'text'),
    bold: toggleAction(session, 'ppt.ribbon.bold', 'bold'),
    italic: toggleAction(session, 'ppt.ribbon.italic', 'italic'),
    underline: toggleAction(session, 'ppt.ribbon.underline', 'underline'),
    strike: toggleAction(session, 'ppt.ribbon.strike', 'strike'),
    shadow: toggleAction(session, 'ppt.ribbon.shadow', 'shadow'),
    growFont: el('ppt.ribbon.growFont', { type: 'runFormat', edit: { step: 1 } }, 'text'),
    shrinkFont: el('ppt.ribbon.shrinkFont', { type: 'runFormat', edit: { step: -1 } }, 'text'),
    // Pressed again, bullets and numbering come off.
    bullets: el(
      'ppt.ribbon.bullets',
      { type: 'paragraphFormat', edit: { bullet: bullet === 'char' ? 'none' : 'char' } },
      'text',
    ),
    numbering: el(
      'ppt.ribbon.numbering',
      { type: 'paragraphFormat', edit: { bullet: bullet === 'number' ? 'none' : 'number' } },
      'text',
    ),
    noHighlight: el('ppt.ribbon.noHighlight', { type: 'runFormat', edit: { highlight: null } }, 'text'),
    noFill: el('ppt.ribbon.noFill', { type: 'setShapeFill', colour: null }, 'element'),
    indentMore: el('ppt.ribbon.indentMore', { type: 'paragraphFormat', edit: { indent: 1 } }, 'text'),
    indentLess: el('ppt.ribbon.indentLess', { type: 'paragraphFormat', edit: { indent: -1 } }, 'text'),
    alignLeft: el('ppt.ribbon.alignLeft', { type: 'paragraphFormat', edit: { align: 'l' } }, 'text'),
    alignCenter: el('ppt.ribbon.alignCenter', { type: 'paragraphFormat', edit: { align: 'ctr' } }, 'text'),
    alignRight: el('ppt.ribbon.alignRight', { type: 'paragraphFormat', edit: { align: 'r' } }, 'text'),
    alignJustify: el('ppt.ribbon.alignJustify', { type: 'paragraphFormat', edit: { align: 'just' } }, 'text'),
    bringToFront: el('ppt.ribbon.bringToFront', { type: 'orderShape', order: 'front' }, 'element'),
    sendToBack: el('ppt.ribbon.sendToBack', { type: 'orderShape', order: 'back' }, 'element'),
    bringForward: el('ppt.ribbon.bringForward', { type: 'orderShape', order: 'forward' }, 'element'),
    sendBackward: el('ppt.ribbon.sendBackward', { type: 'orderShape', order: 'backward' }, 'element'),
    alignSlideLeft: el('ppt.ribbon.alignLeft', { type: 'alignShape', align: 'left' }, 'element'),
    alignSlideCenter: el('ppt.ribbon.alignCenter', { type: 'alignShape', align: 'centerH' }, 'element'),
    alignSlideRight: el('ppt.ribbon.alignRight', { type: 'alignShape', align: 'right' }, 'element'),
    alignSlideTop: el('ppt.ribbon.alignTop', { type: 'alignShape', align: 'top' }, 'element'),
    alignSlideMiddle: el('ppt.ribbon.alignMiddle', { type: 'alignShape', align: 'middleV' }, 'element'),
    alignSlideBottom: el('ppt.ribbon.alignBottom', { type: 'alignShape', align: 'bottom' }, 'element'),
    noOutline: el('ppt.ribbon.noOutline', { type: 'setShapeLine', colour: null }, 'element'),
    insertTextBox: el('ppt.ribbon.textBox', { type: 'insertTextBox' }, 'none'),
    insertWordArt: el('ppt.ribbon.wordArt', { type: 'insertWordArt' }, 'none'),
    insertSlideNumber: el('ppt.ribbon.slideNumber', { type: 'insertField', kind: 'slideNumber' }, 'none'),
    insertDateTime: el('ppt.ribbon.dateTime', { type: 'insertField', kind: 'date' }, 'none'),
    insertHeaderFooter: el('ppt.ribbon.footer', { type: 'insertField', kind: 'footer' }, 'none'),
    insertPicture: { label: 'ppt.ribbon.picture', enabled: session.canEditElements && !busy, run: c.pickPicture },
    insertLink: {
      label: 'ppt.ribbon.link',
      enabled: session.canEditElements && s.selected !== null && !busy,
      run: c.askLink,
    },
    newSlide: {
      label: 'ppt.ribbon.newSlide',
      enabled: structure && canAddAfter(current),
      run: () => session.addAfter(true),
    },
    duplicateSlide: {
      label: 'ppt.ribbon.duplicateSlide',
      enabled: structure && canAddAfter(current),
      run: () => session.addAfter(false),
    },
    deleteSlide: {
      label: 'ppt.ribbon.deleteSlide',
      enabled: structure && canSkip(session.entries, s.focus),
      run: c.skipSlide,
    },
    resetSlide: {
      label: 'ppt.ribbon.resetSlide',
      enabled: !busy && !!current && (!!current.slideXmlOverride || !!current.shapeTextOverrides),
      run: () => session.resetSlide(),
    },
  };
}
