// Every table installed at once, before any test runs (vitest setup file): a test renders in
// whichever language it sets, at once, as a page does once its table has arrived.
import { fragments } from './messages';
import { installMessages } from './loadedTables';
import { tableFor } from './tables';
import { LANGUAGES } from './languages';

for (const language of LANGUAGES) installMessages(language, tableFor(fragments, language));
