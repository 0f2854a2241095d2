import type { Plugin } from 'vite';
import { fragments } from '../i18n/messages';
import { tableFor } from '../i18n/tables';
import { isLanguage } from '../i18n/languages';
import { tableModuleFromSources } from './messageTablesFromSources.mjs';

// `virtual:pelorin-messages/<language>`: one language's message table. The fragments hold the
// three languages side by side; a page needs one, so the build writes each table as a chunk of
// its own, as a JSON string (parsed faster than the same object written as code). The
// development server builds the table from the fragments in the page instead, so edited texts
// show without a restart.
const PREFIX = 'virtual:pelorin-messages/';
export const MESSAGE_TABLE_ID = `\0${PREFIX}`;

export function messageTables(): Plugin {
  let serve = false;
  return {
    name: 'pelorin:message-tables',
    configResolved(config) {
      serve = config.command === 'serve';
    },
    resolveId(id) {
      return id.startsWith(PREFIX) ? `\0${id}` : undefined;
    },
    load(id) {
      if (!id.startsWith(MESSAGE_TABLE_ID)) return undefined;
      const language = id.slice(MESSAGE_TABLE_ID.length);
      if (!isLanguage(language)) return this.error(`no message table for "${language}"`);
      if (serve) return tableModuleFromSources(language);
      const json = JSON.stringify(tableFor(fragments, language));
      return `export default JSON.parse(${JSON.stringify(json)});`;
    },
  };
}
