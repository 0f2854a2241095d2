// Typing into a text box in place. The editable area starts with the box's own paragraphs and
// from then on belongs to the user; its text is read back from the DOM on every change.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { SlideParagraphs, type TextScale } from './SlideText';
import type { Paragraph } from './model';
import type { ShapeRole } from './layout';
import { insertPlainText, readEditorText, textOffset } from './editorText';

/** Sent with `detail` true while the edited text differs from where it started, false at the end. */
export const TEXT_PENDING_EVENT = 'pelorin:ppt-text-pending';
/** Asks an open text edit to commit at once (before a save, for instance). */
export const FLUSH_TEXT_EVENT = 'pelorin:ppt-flush-text';
/** Asks an open text edit to report its selection at once (selection events arrive late). */
export const REPORT_SELECTION_EVENT = 'pelorin:ppt-report-selection';
/** The slide editor's ribbon and its pop-ups carry this attribute; focus there keeps an edit open. */
export const RIBBON_ATTRIBUTE = 'data-slide-ribbon';

export function sendTextPending(pending: boolean): void {
  window.dispatchEvent(new CustomEvent(TEXT_PENDING_EVENT, { detail: pending }));
}

export interface TextRange {
  readonly start: number;
  readonly end: number;
}

interface Props {
  readonly paragraphs: readonly Paragraph[];
  readonly role: ShapeRole;
  readonly scale: TextScale;
  readonly startText: string;
  readonly caret?: { readonly x: number; readonly y: number };
  readonly label: string;
  /** Ends the edit: the text to commit, or undefined to close without committing. */
  readonly onClose: (text: string | undefined) => void;
  readonly onSelection: (range: TextRange) => void;
}

function inRibbon(node: Element | null): boolean {
  return !!node?.closest(`[${RIBBON_ATTRIBUTE}]`);
}

function placeCaret(root: HTMLElement, caret: Props['caret']): void {
  const selection = root.ownerDocument.getSelection();
  if (!selection) return;
  const doc = root.ownerDocument as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
  };
  let range: Range | null = null;
  if (caret) {
    if (doc.caretRangeFromPoint) range = doc.caretRangeFromPoint(caret.x, caret.y);
    else {
      const position = doc.caretPositionFromPoint?.(caret.x, caret.y);
      if (position) {
        range = doc.createRange();
        range.setStart(position.offsetNode, position.offset);
      }
    }
  }
  if (!range || !root.contains(range.startContainer)) {
    range = doc.createRange();
    range.selectNodeContents(root);
    range.collapse(false);
  }
  selection.removeAllRanges();
  selection.addRange(range);
}

export function TextEditor(props: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const closed = useRef(false);
  const latest = useRef(props);
  latest.current = props;
  // Drawn once: React must not touch what the user types.
  const [content] = useState(() => (
    <SlideParagraphs paragraphs={props.paragraphs} role={props.role} scale={props.scale} />
  ));

  const finish = (commit: boolean) => {
    if (closed.current) return;
    closed.current = true;
    const text = ref.current ? readEditorText(ref.current) : latest.current.startText;
    latest.current.onClose(commit ? text : undefined);
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  useLayoutEffect(() => {
    const root = ref.current!;
    root.focus({ preventScroll: true });
    placeCaret(root, latest.current.caret);
  }, []);

  useEffect(() => {
    const flush = () => finishRef.current(true);
    const onSelection = () => {
      const root = ref.current;
      const selection = document.getSelection();
      if (!root || closed.current || !selection?.rangeCount) return;
      const range = selection.getRangeAt(0);
      if (!root.contains(range.startContainer) || !root.contains(range.endContainer)) return;
      if (range.collapsed && inRibbon(document.activeElement)) return;
      const start = textOffset(root, range.startContainer, range.startOffset);
      const end = range.collapsed ? start : textOffset(root, range.endContainer, range.endOffset);
      latest.current.onSelection({ start, end });
    };
    window.addEventListener(FLUSH_TEXT_EVENT, flush);
    window.addEventListener(REPORT_SELECTION_EVENT, onSelection);
    document.addEventListener('selectionchange', onSelection);
    return () => {
      window.removeEventListener(FLUSH_TEXT_EVENT, flush);
      window.removeEventListener(REPORT_SELECTION_EVENT, onSelection);
      document.removeEventListener('selectionchange', onSelection);
      // Left without a commit or a cancel (another slide, the view removed).
      if (!closed.current) sendTextPending(false);
    };
  }, []);

  const changed = () => {
    if (ref.current) sendTextPending(readEditorText(ref.current) !== latest.current.startText);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      finish(true);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      finish(false);
    }
    event.stopPropagation();
  };

  // Focus may be moving to the ribbon, which only shows where it went one frame later.
  const onBlur = () =>
    requestAnimationFrame(() => {
      const active = document.activeElement;
      if (closed.current || ref.current?.contains(active) || inRibbon(active)) return;
      finish(true);
    });

  return (
    <div
      ref={ref}
      className="slide-text-editor"
      contentEditable
      suppressContentEditableWarning
      role="textbox"
      aria-multiline
      aria-label={props.label}
      spellCheck={false}
      onInput={changed}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
      onPaste={(event) => {
        event.preventDefault();
        insertPlainText(ref.current!, event.clipboardData.getData('text/plain'));
        changed();
      }}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
    >
      {content}
    </div>
  );
}
