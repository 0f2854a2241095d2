// The message tables for pages served straight from the sources (the development server, the
// sign-in markup rendered at build time, and the Vite servers of the slide harness and the
// benchmarks): `virtual:pelorin-messages/<language>` built from the fragments in the page, at
// whatever root that server has. Plain JavaScript so
// the benchmarks can load it under Node as they are.
import { URL, fileURLToPath } from 'node:url';

const PREFIX = 'virtual:pelorin-messages/';
const i18n = fileURLToPath(new URL('../i18n/', import.meta.url));

// The module of one language's table, built from the fragments where it is loaded.
export function tableModuleFromSources(language) {
  return [
    `import { fragments } from ${JSON.stringify(`${i18n}messages/index.ts`)};`,
    `import { tableFor } from ${JSON.stringify(`${i18n}tables.ts`)};`,
    `export default tableFor(fragments, ${JSON.stringify(language)});`,
  ].join('\n');
}

export function messageTablesFromSources() {
  return {
    name: 'pelorin:message-tables-from-sources',
    resolveId(id) {
      return id.startsWith(PREFIX) ? `\0${id}` : undefined;
    },
    load(id) {
      if (!id.startsWith(`\0${PREFIX}`)) return undefined;
      return tableModuleFromSources(id.slice(PREFIX.length + 1));
    },
  };
}
