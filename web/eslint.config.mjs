// eslint's rules for the page's JavaScript (web/lint.sh runs it).
import js from '@eslint/js';
import globals from 'globals';
import jsdoc from 'eslint-plugin-jsdoc';
import { hostContract } from './host_contract_rule.mjs';

// The host bridge's contract (src/bridge.js's typedefs) and the modules
// that keep it: a type that names nothing, a tag or a parameter that is
// not the function's, or a typedef property without a type fails.
const contract = {
  files: ['src/bridge.js', 'studio/world.js', 'studio/studio.js'],
  plugins: { jsdoc, vorlan: { rules: { 'host-contract': hostContract } } },
  settings: { jsdoc: { mode: 'typescript' } },
  rules: {
    'jsdoc/valid-types': 'error',
    'jsdoc/no-undefined-types': 'error',
    'jsdoc/check-types': 'error',
    'jsdoc/check-tag-names': 'error',
    'jsdoc/check-param-names': 'error',
    'jsdoc/check-property-names': 'error',
    'jsdoc/require-property-type': 'error',
    'jsdoc/require-property-name': 'error',
    'jsdoc/require-param-type': 'error',
    'jsdoc/no-multi-asterisks': 'error',
  },
};
// The C++ side against the contract, and the hosts the page makes.
const contractCalls = {
  files: ['src/bridge.js', 'studio/world.js'],
  rules: { 'vorlan/host-contract': 'error' },
};

export default [
  js.configs.recommended,
  {
    files: ['src/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      // xterm.js and fflate come as scripts of the page.
      globals: { ...globals.browser, Terminal: 'readonly', fflate: 'readonly' },
    },
    // The page's modules: no function over 60 lines, no file over 400.
    rules: { 'max-lines-per-function': ['error', 60], 'max-lines': ['error', 400] },
  },
  {
    files: ['sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // The studio's modules; its WebAssembly module's loader comes as a script.
    files: ['studio/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, createStudio: 'readonly' },
    },
  },
  {
    // The Tests panel's worker, a classic script that loads the module's loader.
    files: ['tests_panel/tests_worker.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.worker, createTestsPanel: 'readonly' },
    },
  },
  {
    // The Tests panel and its recorder.
    files: ['tests_panel/tests_panel.js', 'tests_panel/record.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    // The studio's modules, each of one job, and the node browser tests.
    files: [
      'studio/**/*.js',
      'studio/**/*.mjs',
      'publish/test_*.mjs',
      'disk_contract/*.mjs',
      'test_harness.mjs',
    ],
    rules: {
      'max-lines': ['error', { max: 400 }],
      'max-lines-per-function': ['error', { max: 60, skipBlankLines: true, skipComments: true }],
    },
  },
  contract,
  contractCalls,
  {
    // The studio's browser tests: Node, and functions they run in the page.
    files: ['studio/**/*.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: {
        ...globals.node,
        ...globals.browser,
        vorlanPage: 'readonly',
        vorlanStudio: 'readonly',
      },
    },
  },
  {
    // Publishing: the studio's dialogue, the maker (in the page and in Node)
    // and the published page's player, beside xterm.js, fflate and the
    // program's loader.
    files: ['publish/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: {
        ...globals.browser,
        Terminal: 'readonly',
        fflate: 'readonly',
        createVorlan: 'readonly',
      },
    },
  },
  {
    files: ['publish/**/*.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: {
        ...globals.node,
        ...globals.browser,
        vorlanPage: 'readonly',
        vorlanStudio: 'readonly',
      },
    },
  },
  {
    // The Disk contract's page and its runner (Node, and what it runs in the page).
    files: ['disk_contract/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, createDiskContract: 'readonly' },
    },
  },
  {
    files: ['disk_contract/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: [
      'firefox_driver.mjs',
      'eslint.config.mjs',
      'test_harness.mjs',
      'host_contract_rule.mjs',
    ],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
];
