// The editor's keyboard map: a key press and the editor's situation in, the action out.
// Shortcuts that edit text formatting, undo and save work inside text fields too.

export type KeyAction =
  | { readonly type: 'undo' | 'redo' | 'copy' | 'cut' | 'duplicate' | 'paste' | 'find' | 'replace' | 'save' }
  | { readonly type: 'bold' | 'italic' | 'underline' }
  | { readonly type: 'clearSelection' | 'deleteElement' | 'skipSlide' }
  | { readonly type: 'nudge'; readonly dxPct: number; readonly dyPct: number }
  | { readonly type: 'previousSlide' | 'nextSlide' };

export interface KeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
}

export interface KeySituation {
  readonly saving: boolean;
  /** Focus is in an input, text area, selection list or a text box being typed into. */
  readonly inField: boolean;
  readonly hasSelection: boolean;
  readonly hasClipboard: boolean;
  readonly locked: boolean;
}

const NUDGE = 0.5;
const NUDGE_FAR = 2;

export function keyAction(press: KeyPress, at: KeySituation): KeyAction | undefined {
  if (at.saving) return undefined;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  if (press.ctrlKey || press.metaKey) {
    // Also in text fields.
    if (key === 'z') return { type: press.shiftKey ? 'redo' : 'undo' };
    if (key === 'b') return { type: 'bold' };
    if (key === 'i') return { type: 'italic' };
    if (key === 'u') return { type: 'underline' };
    if (key === 's') return { type: 'save' };
    if (at.inField) return undefined;
    if (key === 'c' && at.hasSelection) return { type: 'copy' };
    if (key === 'x' && at.hasSelection) return { type: 'cut' };
    if (key === 'd' && at.hasSelection) return { type: 'duplicate' };
    if (key === 'v' && at.hasClipboard) return { type: 'paste' };
    if (key === 'f') return { type: 'find' };
    if (key === 'h') return { type: 'replace' };
    return undefined;
  }
  if (at.inField) return undefined;
  // Without a selection Escape is left to the host (it may close the editor).
  if (key === 'Escape') return at.hasSelection ? { type: 'clearSelection' } : undefined;
  if (at.hasSelection) {
    const step = press.shiftKey ? NUDGE_FAR : NUDGE;
    const nudge = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] }[key];
    if (nudge) return { type: 'nudge', dxPct: nudge[0], dyPct: nudge[1] };
    if (key === 'Delete' || key === 'Backspace') return { type: 'deleteElement' };
  }
  if (key === 'ArrowUp' || key === 'PageUp') return { type: 'previousSlide' };
  if (key === 'ArrowDown' || key === 'PageDown') return { type: 'nextSlide' };
  if ((key === 'Delete' || key === 'Backspace') && !at.locked) return { type: 'skipSlide' };
  return undefined;
}
