// The Disk contract over the browser's disk, in Chromium and in Firefox ESR
// (puppeteer-core): serves the test site, opens disk_contract/ in a fresh
// browser for each engine, and reports each case.
//
// Usage: node test_contract.mjs SITE_DIR (a site built with build.sh --test)
// Prints a line per case and engine, then "N passed, N failed".

import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const BOUND = 60000; // ms the cases may take before the run counts as failed
const site = path.resolve(process.argv[2]);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function serve(folder) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(folder, rel.endsWith('/') || !rel ? rel + 'index.html' : rel);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const launch = (engine) =>
  engine === 'firefox'
    ? puppeteer.launch({
        browser: 'firefox',
        executablePath: '/usr/bin/firefox-esr',
        headless: true,
      })
    : puppeteer.launch({
        browser: 'chrome',
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--disable-gpu'],
      });

async function runIn(engine, url) {
  const browser = await launch(engine);
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.goto(url);
    await page.waitForFunction(() => window.contractDone, { timeout: BOUND });
    const done = await page.evaluate(() => window.contractDone);
    return { cases: done.cases, failures: [...done.failures, ...errors] };
  } finally {
    await browser.close();
  }
}

// The disk's cases, and the store's own (named storage_...).
const label = (name) => (name.startsWith('storage_') ? name : 'BrowserDisk_' + name);

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/disk_contract/`;
  let passed = 0;
  let failed = 0;
  try {
    for (const engine of ['chromium', 'firefox']) {
      let result;
      try {
        result = await runIn(engine, url);
      } catch (e) {
        result = { cases: [], failures: [String(e.stack || e)] };
      }
      for (const name of result.cases) {
        const own = result.failures.filter((f) => f.startsWith(name + ': '));
        if (own.length) {
          failed += 1;
          console.log(`FAIL  ${engine} ${label(name)}\n  ${own.join('\n  ')}`);
        } else {
          passed += 1;
          console.log(`ok    ${engine.padEnd(9)} ${label(name)}`);
        }
      }
      const rest = result.failures.filter((f) => !result.cases.some((n) => f.startsWith(n + ': ')));
      if (rest.length || result.cases.length === 0) {
        failed += 1;
        console.log(`FAIL  ${engine} the contract's page\n  ${rest.join('\n  ')}`);
      }
    }
  } finally {
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
