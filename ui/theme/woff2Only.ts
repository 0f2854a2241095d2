import type { Plugin } from 'vite';

// The font packages list a WOFF fallback after each WOFF2 file. Every web view this program
// runs in reads WOFF2, so the fallbacks would only double the shipped (and, in the desktop
// host, compiled-in) fonts; they are dropped before the style sheets reference them.
const WOFF_FALLBACK = /,\s*url\([^)]*\.woff\)\s*format\(['"]woff['"]\)/g;

export function woff2Only(): Plugin {
  return {
    name: 'pelorin:woff2-only',
    enforce: 'pre',
    transform(code, id) {
      if (!/[\\/]@fontsource[\\/].*\.css$/.test(id)) return null;
      return { code: code.replace(WOFF_FALLBACK, ''), map: null };
    },
  };
}
