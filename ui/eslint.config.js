import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

// Layering: lower folders import no subsystem; the presentation engine stays free of the
// slide engine and of React so it runs in Node and workers.
const subsystems = [
  'frame',
  'account',
  'settings',
  'admin',
  'bulletin',
  'presentation',
  'slides',
  'worship',
  'slideshow',
];
const forbid = (names) =>
  names.map((name) => ({
    group: [`**/${name}/**`, `../${name}`, `../../${name}`],
    message: `this layer must not depend on ui/${name}`,
  }));

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['api/**', 'i18n/**', 'theme/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: forbid(subsystems) }] },
  },
  {
    files: ['presentation/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: ['react', 'react-dom'],
          patterns: forbid(['slides', 'frame', 'account', 'settings', 'admin', 'bulletin', 'worship', 'slideshow']),
        },
      ],
    },
  },
);
