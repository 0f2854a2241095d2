// The sign-in form the entry page draws before the code has arrived (scripts/firstScreen.ts)
// takes typing at once. When the page's own form replaces it, the fields keep what was typed,
// the caret stays where it was, and a button pressed meanwhile (a tab, the reset link, Enter in
// a field for the sign-in button) is pressed again on the page's own form.
import type { AuthFields } from './authForm';

// Set by the entry page on the form it drew; the action attribute holds the index of the last
// button pressed in it.
export const FIRST_FORM_ATTRIBUTE = 'data-first-screen';
export const FIRST_ACTION_ATTRIBUTE = 'data-first-action';

const CARRIED = ['email', 'password'] as const;

export interface FirstForm {
  fields: Partial<AuthFields>;
  focus: { name: string; start: number | null; end: number | null } | null;
  action: number | null;
}

// What the drawn form holds; null when there is none. Reads only, so a second rendering pass
// reads the same (the drawn form goes when the page's first screen is committed).
export function readFirstForm(): FirstForm | null {
  if (typeof document === 'undefined') return null; // rendered ahead, at build time
  const drawn = document.querySelector(`[${FIRST_FORM_ATTRIBUTE}]`);
  const form = drawn?.querySelector('form');
  if (!drawn || !form) return null;
  const fields: Partial<AuthFields> = {};
  for (const name of CARRIED) {
    const input = form.querySelector<HTMLInputElement>(`input[name="${name}"]`);
    if (input?.value) fields[name] = input.value;
  }
  const active = document.activeElement as HTMLInputElement | null;
  const focus =
    active?.tagName === 'INPUT' && form.contains(active)
      ? { name: active.name, start: active.selectionStart, end: active.selectionEnd }
      : null;
  const pressed = drawn.getAttribute(FIRST_ACTION_ATTRIBUTE);
  return { fields, focus, action: pressed === null ? null : Number(pressed) };
}

// On the page's own screen: the caret back into the same field, then the button pressed.
export function carryOn(screen: HTMLElement | null, { focus, action }: FirstForm): void {
  if (!screen) return;
  const input = focus && screen.querySelector<HTMLInputElement>(`input[name="${focus.name}"]`);
  if (focus && input) {
    input.focus();
    if (focus.start !== null && focus.end !== null) {
      try {
        input.setSelectionRange(focus.start, focus.end);
      } catch {
        // an input type without a caret position
      }
    }
  }
  const button = action === null ? undefined : screen.querySelectorAll('button')[action];
  if (button && !button.disabled) button.click();
}
