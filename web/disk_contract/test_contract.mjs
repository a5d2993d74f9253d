// The Disk contract over the browser's disk, in Chromium and in Firefox ESR
// (web/test_harness.mjs): serves the test site, opens disk_contract/ in a
// fresh browser context for each engine, and reports each case.
//
// Usage: node test_contract.mjs SITE_DIR [--engine chromium|firefox] (a site
// built with build.sh --test)
// Prints a line per case and engine, then "N passed, N failed".

import * as harness from '../test_harness.mjs';

const BOUND = 60000; // ms the cases may take before the run counts as failed
const { site, engines } = harness.options();

// The contract's page in a fresh context of a browser of the engine: its
// cases' names and the failures it reported.
async function runIn(engine, url) {
  const browser = await harness.launch(engine);
  try {
    return await harness.inFreshContext(browser, async (page) => {
      await page.goto(url);
      await page.waitForFunction(() => window.contractDone, { timeout: BOUND });
      const done = await page.evaluate(() => window.contractDone);
      return { cases: done.cases, failures: done.failures };
    });
  } finally {
    await browser.close();
  }
}

// The disk's cases, and the store's own (named storage_...).
const label = (name) => (name.startsWith('storage_') ? name : 'BrowserDisk_' + name);

async function main() {
  const server = await harness.serve(site);
  const url = server.base + 'disk_contract/';
  const tally = new harness.Tally();
  try {
    for (const engine of engines) {
      let result;
      try {
        result = await runIn(engine, url);
      } catch (e) {
        result = { cases: [], failures: [String(e.stack || e)] };
      }
      for (const name of result.cases) {
        const own = result.failures.filter((f) => f.startsWith(name + ': '));
        if (own.length) tally.fail(engine + ' ' + label(name), '  ' + own.join('\n  '));
        else tally.pass(engine.padEnd(9) + ' ' + label(name));
      }
      const rest = result.failures.filter((f) => !result.cases.some((n) => f.startsWith(n + ': ')));
      if (rest.length || result.cases.length === 0)
        tally.fail(engine + " the contract's page", '  ' + rest.join('\n  '));
    }
  } finally {
    await server.close();
  }
  tally.finish();
}

main();
