// Build-time settings injected by vite.config.ts.
declare const __PELORIN_API_BASE__: string;
declare const __PELORIN_VERSION__: string;
