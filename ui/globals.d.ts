// Build-time settings injected by vite.config.ts.
declare const __PELORIN_API_BASE__: string;
declare const __PELORIN_VERSION__: string;

// One language's message table, built from the message fragments (scripts/messageTables.ts).
declare module 'virtual:pelorin-messages/*' {
  const table: import('./i18n/messages/fragment').MessageTree;
  export default table;
}
