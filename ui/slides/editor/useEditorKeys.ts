// The keyboard map wired to the window. It listens in the capture phase: the text box being
// typed into stops its keys from bubbling, and undo, formatting and Ctrl+S must still work there.
import { useEffect, useRef } from 'react';
import type { Action } from './actions';
import { keyAction, type KeyAction } from './keyboard';
import type { EditorSession } from './session';

function inField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName));
}

export function useEditorKeys(
  session: EditorSession,
  options: {
    readonly enabled: boolean;
    readonly locked: boolean;
    readonly actions: Record<string, Action>;
    readonly skipSlides: () => void;
  },
): void {
  const latest = useRef(options);
  latest.current = options;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { enabled, locked, actions, skipSlides } = latest.current;
      if (!enabled) return;
      const s = session.getState();
      const action = keyAction(event, {
        saving: s.saving,
        inField: inField(event.target),
        hasSelection: s.selected !== null && session.canEditElements,
        hasClipboard: !!s.clipboard && session.canEditElements,
        locked,
      });
      if (!action) return;
      const run = (name: string) => {
        const a = actions[name];
        if (a?.enabled) a.run();
      };
      const byName: Partial<Record<KeyAction['type'], () => void>> = {
        undo: () => run('undo'),
        redo: () => run('redo'),
        bold: () => run('bold'),
        italic: () => run('italic'),
        underline: () => run('underline'),
        copy: () => run('copy'),
        cut: () => run('cut'),
        duplicate: () => run('duplicateSelection'),
        paste: () => run('paste'),
        find: () => run('find'),
        replace: () => run('replace'),
        save: () => actions.save.run(),
        clearSelection: () => session.selectElement(null),
        deleteElement: () => run('deleteSelection'),
        previousSlide: () => session.selectSlide(s.focus - 1),
        nextSlide: () => session.selectSlide(s.focus + 1),
        skipSlide: skipSlides,
      };
      // Handled here: neither the text box nor the host sees the key.
      event.preventDefault();
      event.stopPropagation();
      if (action.type === 'nudge') session.command({ type: 'move', dxPct: action.dxPct, dyPct: action.dyPct });
      else byName[action.type]?.();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [session]);
}
