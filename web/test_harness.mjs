// What the node browser tests share (web/studio/test_*.mjs,
// web/publish/test_publish.mjs, web/disk_contract/test_contract.mjs): the
// site served, the browsers (Chromium through CDP, Firefox ESR through
// WebDriver BiDi, both with puppeteer-core), a fresh browser context for
// each case in a browser of its own (a storage of its own: one case's world
// or failure never reaches the next), the case runner and its "N passed, N failed".
//
// A test file runs as: node FILE SITE_DIR [--engine chromium|firefox]
// [--case NAME] [its own options].

import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const BOUND = 30000; // ms any awaited condition may take before the case fails
export const ENGINES = ['chromium', 'firefox'];

// The command line: the site, an option's value, the engines, the one case.
export function options(argv = process.argv.slice(2)) {
  const opt = (name) => (argv.indexOf(name) >= 0 ? argv[argv.indexOf(name) + 1] : null);
  return {
    site: argv[0] ? path.resolve(argv[0]) : null,
    opt,
    engines: opt('--engine') ? [opt('--engine')] : ENGINES,
    only: opt('--case'),
  };
}

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain',
  '.json': 'application/json',
  '.woff': 'font/woff',
  '.zip': 'application/zip',
};

// A folder over HTTP on 127.0.0.1, at a port the system gives; a folder's
// path serves its index.html. extra: more files by path, served from
// memory (a page the tests need that the site has not). Anything else is
// 404, favicon.ico too: a page that names no icon makes the browser ask for
// one, and the failed request shows as an error in the page's log.
export function serve(folder, extra = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    if (rel === '' || rel.endsWith('/')) rel += 'index.html';
    const type = TYPES[path.extname(rel)] || 'application/octet-stream';
    if (Object.hasOwn(extra, rel)) {
      res.writeHead(200, { 'Content-Type': type }).end(extra[rel]);
      return;
    }
    const file = path.join(root, rel);
    const found = file.startsWith(root + path.sep) && fs.existsSync(file);
    if (!found || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': type }).end(fs.readFileSync(file));
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        base: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      }),
    ),
  );
}

export function launch(engine) {
  if (engine === 'firefox')
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
    });
  if (engine !== 'chromium') throw new Error('no such engine: ' + engine);
  return puppeteer.launch({
    browser: 'chrome',
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--window-size=1400,900'],
  });
}

export function assert(cond, what) {
  if (!cond) throw new Error('failed: ' + what);
}

// Polls fn in the page until it answers something true; fails after BOUND
// with what describe(page) says of the page then.
export async function until(page, what, fn, args = [], describe = async () => '') {
  const end = Date.now() + BOUND;
  for (;;) {
    const v = await page.evaluate(fn, ...args).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error('waited for ' + what + '; ' + (await describe(page)));
    await new Promise((r) => setTimeout(r, 25));
  }
}

// fn(page, context) in a fresh browser context of the browser: a storage,
// and so a world, of its own. Fails when the page logged an error or threw.
// dialogs: alert and confirm are accepted.
export async function inFreshContext(browser, fn, { viewport = null, dialogs = false } = {}) {
  const context = await browser.createBrowserContext();
  const errors = [];
  try {
    const page = await context.newPage();
    if (viewport) await page.setViewport(viewport);
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    if (dialogs) page.on('dialog', (d) => d.accept());
    const result = await fn(page, context);
    if (errors.length) throw new Error('errors in the page: ' + errors.join('; '));
    return result;
  } finally {
    await context.close().catch(() => {});
  }
}

// Counts the cases, prints a line for each and, at the end, the total.
export class Tally {
  constructor() {
    this.passed = 0;
    this.failed = 0;
  }

  pass(label, ms = null) {
    this.passed += 1;
    const time = ms === null ? '' : ' ' + (ms / 1000).toFixed(1) + ' s';
    console.log(`ok    ${label.padEnd(46)}${time}`);
  }

  fail(label, detail) {
    this.failed += 1;
    console.log(`FAIL  ${label}\n${detail}`);
  }

  // fn(), counted as passed unless it throws.
  async run(label, fn) {
    const started = Date.now();
    try {
      await fn();
      this.pass(label, Date.now() - started);
    } catch (e) {
      this.fail(label, e.stack || String(e));
    }
  }

  // Prints "N passed, N failed" and ends the process: 1 on a failure.
  finish() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed ? 1 : 0);
  }
}

// Runs each case test(page, ctx) in each engine, each in a fresh context of
// a browser of its own: a browser shared between cases lets one case's
// service worker and caches reach the next (Firefox's contexts do not keep
// them apart). ctx is context(engine, test) and `context`, the case's
// browser context (for a second tab). only: a case's name. figures: run in
// Chromium alone, after the cases, printed under "figures" and not counted
// as a case.
export async function runCases(cases, tally, how) {
  const { engines, only = null, context = () => ({}), figures = null } = how;
  for (const engine of engines) {
    for (const test of figures && engine === 'chromium' ? [...cases, figures] : cases) {
      if (only && test.name !== only) continue;
      const run = async () => {
        const browser = await launch(engine);
        try {
          await inFreshContext(
            browser,
            (page, bc) => test(page, { ...context(engine, test), context: bc }),
            how,
          );
        } finally {
          await browser.close().catch(() => {});
        }
      };
      if (test !== figures) await tally.run(engine.padEnd(9) + ' ' + test.name, run);
      else {
        console.log('figures (' + engine + '):');
        await run().catch((e) => tally.fail('figures ' + engine, e.stack || String(e)));
      }
    }
  }
}
