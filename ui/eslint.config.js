import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import importX, { createNodeResolver } from 'eslint-plugin-import-x';

// Who may import whom (ui/README.md explains the order). A folder imports only the folders
// of its row, and only through their index.ts; the composition root (main.tsx, screens.tsx)
// imports every folder the same way. Rows for folders that do not exist yet are ready for
// them. Cycles are checked apart from this table (scripts/checkCycles.mjs).
const BASE = ['api', 'i18n', 'theme'];
const FEATURE = [...BASE, 'frame', 'account'];
export const LAYERS = {
  i18n: [],
  theme: [],
  api: ['i18n'],
  // The presentation engine runs without a DOM (tests, workers): package operations, and the
  // deck composed from the plain bulletin record (its rules only, no screen).
  presentation: ['bulletin/record'],
  slides: [...BASE, 'presentation'],
  frame: BASE,
  account: [...BASE, 'frame'],
  settings: FEATURE,
  admin: FEATURE,
  worship: [...FEATURE, 'presentation', 'slides'],
  slideshow: [...FEATURE, 'presentation', 'slides', 'worship'],
  bulletin: [...FEATURE, 'presentation', 'slides', 'worship', 'slideshow'],
};

// Inside the bulletin folder the same rule holds between its parts.
const BULLETIN_PARTS = {
  record: [],
  editors: ['record'],
  stepper: ['record', 'editors'],
  workspace: ['record', 'editors', 'stepper', 'deck', 'preview'],
  // The decks built against the service (the composition with the API client's requests).
  deck: ['record', 'editors'],
  // The workspace's right-hand column: the deck preview and the downloads.
  preview: ['record', 'deck'],
  // The pages an invitation link opens (they share the section-file requests with the editors).
  invite: ['record', 'editors'],
};

const ROOT_FILES = ['./main.tsx', './screens.tsx'];
const ENTRY = ['./index.ts'];
// Tests and test helpers may also use another folder's `testing.ts` (its fakes and fixtures).
const TEST_ENTRY = ['./index.ts', './testing.ts'];

function zonesFor(entry) {
  const zones = [];
  // An allowed entry is a folder ("api") or one part of a folder ("bulletin/record").
  const restrict = (prefix, table) => {
    for (const [folder, allowed] of Object.entries(table)) {
      const target = `${prefix}${folder}`;
      for (const other of Object.keys(table)) {
        if (other === folder) continue;
        const from = `${prefix}${other}`;
        const parts = allowed
          .filter((name) => name.startsWith(`${other}/`))
          .map((name) => name.slice(other.length + 1));
        const except = allowed.includes(other)
          ? entry
          : parts.flatMap((part) => entry.map((file) => `./${part}/${file.slice(2)}`));
        const name = `ui/${from.slice(2)}`;
        zones.push(
          except.length > 0
            ? {
                target,
                from,
                except,
                message: `import ${name}${parts.length ? `/${parts.join(', ')}` : ''} through its index.ts`,
              }
            : { target, from, message: `ui/${target.slice(2)} must not depend on ${name} (see ui/README.md)` },
        );
      }
    }
  };
  restrict('./', LAYERS);
  restrict('./bulletin/', BULLETIN_PARTS);
  for (const folder of Object.keys(LAYERS)) {
    // main.tsx loads the base style sheet first, before any screen's.
    const rootEntry = folder === 'theme' ? [...entry, './base.css'] : entry;
    zones.push({
      target: ROOT_FILES,
      from: `./${folder}`,
      except: rootEntry,
      message: `import ui/${folder} through its index.ts`,
    });
    zones.push({ target: `./${folder}`, from: ROOT_FILES, message: 'only main.tsx renders the composition root' });
  }
  return zones;
}

const layering = (entry) => ['error', { basePath: import.meta.dirname, zones: zonesFor(entry) }];
const TESTS = ['**/*.test.ts', '**/*.test.tsx', '**/testing.ts'];

// Requests, event streams and storage go through ui/api, which routes them through the desktop
// host when there is one. The lower layers that load before the service client (the theme
// before the first paint, the language) read their one stored choice themselves.
const PAGE_IO = ['fetch', 'EventSource', 'localStorage', 'sessionStorage', 'XMLHttpRequest'];
const ioMessage = 'go through ui/api (requests, event streams, storage)';
const pageIo = ['error', ...PAGE_IO.map((name) => ({ name, message: ioMessage }))];
const pageIoProperties = [
  'error',
  ...['window', 'globalThis', 'self'].flatMap((object) =>
    [...PAGE_IO, 'open'].map((property) => ({ object, property, message: ioMessage })),
  ),
];
const IO_EXCEPTIONS = ['api/**', 'theme/theme.ts', 'i18n/languageState.ts', ...TESTS];

// Files past this length ask to be split; the ones listed were longer when the limit came.
const MAX_LINES = 300;
const LONG_FILES = [
  'bulletin/workspace/controller.ts',
  'bulletin/workspace/controller.test.ts',
  'i18n/messages/errors.ts',
  'presentation/merge.ts',
];

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    plugins: { 'react-hooks': reactHooks, 'import-x': importX },
    settings: {
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] })],
    },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // An import the resolver cannot follow would slip past the layering rule (virtual: modules
      // come from the build's own plugins in scripts/).
      'import-x/no-unresolved': ['error', { ignore: ['\\?(url|raw|inline)$', '^virtual:'] }],
      'import-x/no-restricted-paths': layering(ENTRY),
      'no-restricted-globals': pageIo,
      'no-restricted-properties': pageIoProperties,
      'max-lines': ['error', { max: MAX_LINES, skipBlankLines: true, skipComments: true }],
    },
  },
  { files: TESTS, rules: { 'import-x/no-restricted-paths': layering(TEST_ENTRY) } },
  { files: IO_EXCEPTIONS, rules: { 'no-restricted-globals': 'off', 'no-restricted-properties': 'off' } },
  { files: LONG_FILES, rules: { 'max-lines': 'off' } },
  {
    files: ['scripts/**', '**/*.mjs'],
    languageOptions: { globals: { console: 'readonly', process: 'readonly' } },
  },
  {
    files: ['presentation/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: ['react', 'react-dom', 'react/jsx-runtime'].map((name) => ({
            name,
            message: 'ui/presentation runs without React',
          })),
        },
      ],
    },
  },
);
