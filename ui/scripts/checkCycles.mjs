// Fails when modules of the interface import each other in a circle, directly or through
// others. Type-only and on-demand imports count too: a circle of any kind means two folders
// no longer have one direction between them. Prints every circle found.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import ts from 'typescript';

const root = resolve(import.meta.dirname, '..');
const SKIP = new Set(['node_modules', 'dist', 'scripts']);
const EXTENSIONS = ['.ts', '.tsx'];

function sources(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return SKIP.has(name) ? [] : sources(path);
    return EXTENSIONS.some((ext) => name.endsWith(ext)) && !name.endsWith('.d.ts') ? [path] : [];
  });
}

// Relative specifiers only: packages cannot import the interface back.
function resolveImport(from, specifier) {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(dirname(from), specifier);
  const candidates = [
    base,
    ...EXTENSIONS.map((ext) => base + ext),
    ...EXTENSIONS.map((ext) => join(base, 'index' + ext)),
  ];
  return (
    candidates.find(
      (path) => existsSync(path) && statSync(path).isFile() && EXTENSIONS.some((e) => path.endsWith(e)),
    ) ?? null
  );
}

const files = sources(root);
const edges = new Map(
  files.map((file) => {
    const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
    const targets = importedFiles.map((entry) => resolveImport(file, entry.fileName)).filter(Boolean);
    return [file, [...new Set(targets)]];
  }),
);

// Tarjan's strongly connected components: every component of more than one module (or a
// module importing itself) is a circle.
let counter = 0;
const index = new Map();
const low = new Map();
const stack = [];
const onStack = new Set();
const circles = [];

function visit(file) {
  index.set(file, counter);
  low.set(file, counter);
  counter += 1;
  stack.push(file);
  onStack.add(file);
  for (const next of edges.get(file) ?? []) {
    if (!index.has(next)) {
      visit(next);
      low.set(file, Math.min(low.get(file), low.get(next)));
    } else if (onStack.has(next)) {
      low.set(file, Math.min(low.get(file), index.get(next)));
    }
  }
  if (low.get(file) !== index.get(file)) return;
  const component = [];
  let member;
  do {
    member = stack.pop();
    onStack.delete(member);
    component.push(member);
  } while (member !== file);
  if (component.length > 1 || (edges.get(file) ?? []).includes(file)) circles.push(component);
}

for (const file of files) if (!index.has(file)) visit(file);

const imports = [...edges.values()].reduce((sum, targets) => sum + targets.length, 0);
if (circles.length === 0) {
  console.log(`import cycles: none among ${files.length} modules and ${imports} imports`);
} else {
  for (const circle of circles) {
    console.error(`import cycle through ${circle.length} modules:`);
    for (const file of circle.sort()) console.error(`  ${relative(root, file)}`);
  }
  console.error(`import cycles: ${circles.length} found`);
  process.exit(1);
}
