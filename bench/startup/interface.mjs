// What the start-up benchmarks (bench/ui-frame, bench/host) share: the built interface they
// load, checked before anything starts, and a throw-away copy of it with pages of their own.
import {
  cpSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(
  dirname(fileURLToPath(import.meta.url)),
  "../..",
);
export const uiDist = process.env.PELORIN_UI_DIST || join(repoRoot, "ui/dist");

// Exits with what to build when one of `paths` is missing.
export function requireBuilt(bench, paths) {
  for (const path of paths) {
    if (!existsSync(path)) {
      console.error(`${bench}: ${path} is missing; run make build first`);
      process.exit(1);
    }
  }
}

// A copy of the interface in a new temporary folder, with `pages` ({ name: text }) written
// beside it and the entry page's text passed through `entry`. The caller removes the folder.
export function interfaceCopy(
  prefix,
  { pages = {}, entry = (html) => html } = {},
) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  cpSync(uiDist, dir, { recursive: true });
  const index = join(dir, "index.html");
  writeFileSync(index, entry(readFileSync(index, "utf8")));
  for (const [name, text] of Object.entries(pages))
    writeFileSync(join(dir, name), text);
  return dir;
}
