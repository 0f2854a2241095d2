// Vite transforms the TypeScript sources on the fly, so nothing is built for the bench.
import { createServer } from "vite";

const root = new URL("../..", import.meta.url).pathname;
const server = await createServer({
  root,
  configFile: false,
  logLevel: "error",
  server: { middlewareMode: true, hmr: false },
  optimizeDeps: { noDiscovery: true, include: [] },
});
try {
  const workload = await server.ssrLoadModule(
    "/bench/compositions/workload.ts",
  );
  const f = await workload.measure();
  console.log(
    `a minute of typing in the cover editor (${f.keystrokes} keystrokes, ${f.saves} automatic saves): ` +
      `${f.compositions} compositions per minute; ${f.before} with the save's updatedAt in the fingerprint (before)`,
  );
} finally {
  await server.close();
}
