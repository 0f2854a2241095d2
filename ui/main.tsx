// Entry of every window: the frame decides what to show from the location.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './theme/base.css';
import { applyDocumentLanguage, currentLanguage, loadMessages } from './i18n';
import { loadScreenStyles, loadFonts } from './theme';
import { App, revealHostWindow, whenFirstScreenDrawn, whenIdle } from './frame';
import { startHost } from './api';
import { frameParts, loadFirstScreen } from './screens';

// Inside the desktop host, requests and downloads go through the host from here on.
const host = startHost();
applyDocumentLanguage();
// The screens are drawn once the texts of the page's language are here (the entry page asked
// for them beside this bundle; without them they would show message keys, so a failure is
// only reported) and the first screen's code arrived (so it draws without a "Loading…" pass).
// Not awaited at the top: modules other chunks share would then be split off.
void Promise.all([
  loadMessages(currentLanguage()).catch((error: unknown) => console.error('Could not load the texts', error)),
  loadFirstScreen(),
]).then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App {...frameParts} />
    </StrictMode>,
  ),
);

revealHostWindow(host);
// Text shows in system fonts until the shipped ones arrive; they never hold up the first screen.
whenFirstScreenDrawn(() => void loadFonts().catch(() => undefined));
whenIdle(() => void loadScreenStyles().catch(() => undefined), 1200, 200);
