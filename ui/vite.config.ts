import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { woff2Only } from './theme/woff2Only';
import { firstScreen } from './scripts/firstScreen';
import { precompress } from './scripts/precompress';
import { messageTables } from './scripts/messageTables';

// The backend address is fixed at build time; the interface served by the service itself
// uses its own origin (see ui/api).
const apiBase = process.env.PELORIN_API_BASE ?? 'http://127.0.0.1:8787';
// package.json holds the one version number; CMake reads the same field for the host.
const { version } = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as {
  version: string;
};

export default defineConfig({
  plugins: [react(), woff2Only(), messageTables(), firstScreen(), precompress()],
  base: '/',
  define: {
    __PELORIN_API_BASE__: JSON.stringify(apiBase),
    __PELORIN_VERSION__: JSON.stringify(version),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'node',
    // Every message table at once, as a page has the one it shows once it has arrived.
    setupFiles: ['./i18n/testing.ts'],
    // Several suites run LibreOffice or the deck generator; on a busy two-core machine a few
    // seconds are not enough, and a slow pass is not a fault.
    testTimeout: 20_000,
    hookTimeout: 60_000,
  },
});
