// Lint rules, above all the import direction between the folders of src/:
//   app → frame, pages, store, components, shell, api, lib
//   pages → components, store, shell, api, lib (never another page, never the frame)
//   components → store, shell, api, lib
//   store → api, lib, shell;  api → shell;  lib → nothing of React, only the API's types
import js from '@eslint/js';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const pages = [
  'dashboard', 'companies', 'company-detail', 'calls', 'mail', 'forms', 'collect', 'profiles',
  'suppressions', 'usage', 'reports', 'activities', 'settings', 'setup',
];

const pageZones = pages.map((page) => ({
  target: `./src/pages/${page}`,
  from: './src/pages',
  except: [`./${page}`],
  message: 'Pages do not import each other; move what they share to components/ or lib/.',
}));

const zones = [
  ...pageZones,
  { target: './src/pages', from: ['./src/app', './src/frame'], message: 'Pages do not import the frame.' },
  { target: './src/frame', from: ['./src/app', './src/pages'] },
  { target: './src/components', from: ['./src/app', './src/frame', './src/pages'] },
  { target: './src/store', from: ['./src/app', './src/frame', './src/pages', './src/components'] },
  { target: './src/api', from: ['./src/app', './src/frame', './src/pages', './src/components', './src/store', './src/lib'] },
  { target: './src/shell', from: ['./src/app', './src/frame', './src/pages', './src/components', './src/store', './src/api', './src/lib'] },
  {
    target: './src/lib',
    from: ['./src/app', './src/frame', './src/pages', './src/components', './src/store', './src/shell', './src/api/client.ts', './src/api/connection.ts'],
    message: 'lib/ holds pure helpers: data in, data out.',
  },
];

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'coverage', 'eslint.config.js'] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  importPlugin.flatConfigs.recommended,
  importPlugin.flatConfigs.typescript,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser }, ecmaVersion: 2022, sourceType: 'module' },
    plugins: { 'react-hooks': reactHooks },
    settings: {
      'import/resolver': { typescript: { project: './tsconfig.json' }, node: true },
    },
    rules: {
      ...reactHooks.configs.recommended.rules,
      'import/no-restricted-paths': ['error', { zones }],
      'import/no-cycle': 'error',
      'import/no-unresolved': 'error',
      'import/named': 'off',
      'react-hooks/refs': 'off',
      // Virtualised lists (TanStack Virtual) are meant to re-render; the compiler's note is noise.
      'react-hooks/incompatible-library': 'off',
      // Index access is checked (noUncheckedIndexedAccess); a `!` after a bounds check is fine.
      '@typescript-eslint/no-non-null-assertion': 'off',
    },
  },
  {
    files: ['src/lib/**/*.ts'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [{ group: ['react', 'react-*', '@mantine/*', '@tabler/*'], message: 'lib/ holds no React.' }] },
      ],
    },
  },
  {
    files: ['e2e/**/*.{js,mjs,ts}', 'scripts/**/*.mjs', 'bench/**/*.mjs', '*.config.{js,ts,cjs}'],
    // e2e scripts also hold functions that run inside the page.
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
