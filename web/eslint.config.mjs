// eslint's rules for the page's JavaScript (web/lint.sh runs it).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['src/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      // xterm.js and fflate come as scripts of the page.
      globals: { ...globals.browser, Terminal: 'readonly', fflate: 'readonly' },
    },
  },
  {
    files: ['sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['firefox_driver.mjs', 'eslint.config.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
];
