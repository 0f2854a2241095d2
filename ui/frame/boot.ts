// The start of the page: the splash from index.html, the first-screen mark and showing the
// host window.
import type { Host } from '../api';

// Set once per page: by the entry page when it draws the sign-in form itself, else here.
export const FIRST_SCREEN_MARK = 'pelorin:first-screen';
const REVEAL_FALLBACK_MS = 2500;

let firstScreenDrawn = false;
const afterFirstScreen: (() => void)[] = [];

// Work that must not compete with the first screen (the font style sheets, whose hundreds of
// character-range rules take a while to parse) runs once it is drawn.
export function whenFirstScreenDrawn(task: () => void): void {
  if (firstScreenDrawn) task();
  else afterFirstScreen.push(task);
}

// Called once a real screen has been drawn: records the time (the benchmark reads it) and
// fades the splash out.
export function markFirstScreen(): void {
  if (firstScreenDrawn) return;
  firstScreenDrawn = true;
  if (performance.getEntriesByName(FIRST_SCREEN_MARK).length === 0) performance.mark(FIRST_SCREEN_MARK);
  for (const task of afterFirstScreen.splice(0)) task();
  const splash = document.getElementById('boot-splash');
  if (!splash) return;
  splash.setAttribute('aria-busy', 'false');
  splash.classList.add('boot-splash--done');
  // Removed after its fade; also at once when animations are off and no transition runs.
  splash.addEventListener('transitionend', () => splash.remove(), { once: true });
  setTimeout(() => splash.remove(), 400);
}

// The host opens its window hidden so the user never sees an empty frame; the page asks it
// once to show and focus the window, at the second animation frame or after 2500 ms.
export function revealHostWindow(host: Host): void {
  if (!host.isDesktop) return;
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    const current = host.currentWindow();
    current
      .show()
      .then(() => current.focus())
      .catch((error: unknown) => console.warn('Could not show the window', error));
  };
  requestAnimationFrame(() => requestAnimationFrame(once));
  setTimeout(once, REVEAL_FALLBACK_MS);
}
