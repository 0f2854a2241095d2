// Entry of every window: the frame decides what to show from the location.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './theme/base.css';
import { applyDocumentLanguage } from './i18n';
import { loadScreenStyles, loadFonts } from './theme';
import { App, revealHostWindow, whenFirstScreenDrawn, whenIdle } from './frame';
import { startHost } from './api';
import { frameParts } from './screens';

// Inside the desktop host, requests and downloads go through the host from here on.
const host = startHost();
applyDocumentLanguage();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App {...frameParts} />
  </StrictMode>,
);

revealHostWindow(host);
// Text shows in system fonts until the shipped ones arrive; they never hold up the first screen.
whenFirstScreenDrawn(() => void loadFonts().catch(() => undefined));
whenIdle(() => void loadScreenStyles().catch(() => undefined), 1200, 200);
