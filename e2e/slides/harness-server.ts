// Serves the slide harness page with Vite straight from the sources (no build output), with
// the interface's plugins, on a free loopback port.
import react from '@vitejs/plugin-react';
import { createServer, type ViteDevServer } from 'vite';
import { fileURLToPath } from 'node:url';
import { woff2Only } from '../../ui/theme/woff2Only';
import { messageTablesFromSources } from '../../ui/scripts/messageTablesFromSources.mjs';

export interface Harness {
  url(deck: string, slide: number, edit?: boolean): string;
  close(): Promise<void>;
}

export async function startHarness(): Promise<Harness> {
  const server: ViteDevServer = await createServer({
    root: fileURLToPath(new URL('../..', import.meta.url)),
    configFile: false,
    // Its own dependency cache, so a benchmark serving the same tree at the same time does not race it.
    cacheDir: 'node_modules/.vite-slides-harness',
    logLevel: 'error',
    plugins: [react(), woff2Only(), messageTablesFromSources()],
    define: { __PELORIN_API_BASE__: '""', __PELORIN_VERSION__: '"test"' },
    server: { host: '127.0.0.1', port: 0, hmr: false },
    // React ships CommonJS; it is bundled once up front so the page does not reload midway.
    optimizeDeps: {
      noDiscovery: true,
      include: ['react', 'react/jsx-dev-runtime', 'react-dom/client', 'fflate'],
    },
  });
  await server.listen();
  const address = server.httpServer!.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    url: (deck, slide, edit) =>
      `http://127.0.0.1:${port}/e2e/slides/harness.html?deck=${encodeURIComponent(deck)}&slide=${slide}${edit ? '&edit' : ''}`,
    close: () => server.close(),
  };
}
