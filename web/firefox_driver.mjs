// Drives headless Firefox ESR for the browser tests (web/tests/) through
// puppeteer-core (WebDriver BiDi): one JSON command a line on standard
// input, one JSON answer a line on standard output. The commands mirror what the tests ask
// of selenium for Chromium.
import puppeteer from 'puppeteer-core';
import { createInterface } from 'node:readline';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

const [downloads] = process.argv.slice(2);
const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: '/usr/bin/firefox-esr',
  headless: true,
  extraPrefsFirefox: {
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
  },
});
// Each case has a browser context of its own (`fresh`): its storage,
// service workers and caches start empty, and none of its tabs outlives it.
let context = null;
let tabs = [];
let current = null;
const errors = [];
const dialogs = [];

async function watch(page) {
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  page.on('dialog', (d) => dialogs.push(d));
  await page.setViewport({ width: 1040, height: 800 });
  tabs.push(page);
  return page;
}

async function fresh() {
  if (context) await context.close();
  tabs = [];
  errors.splice(0);
  dialogs.splice(0);
  context = await browser.createBrowserContext();
  current = await watch(await context.newPage());
}

const run = (page, body, args, async) =>
  page.evaluate(
    (body, args, async) => {
      const fn = new Function(body);
      if (!async) return fn.apply(null, args);
      return new Promise((resolve) => fn.apply(null, [...args, resolve]));
    },
    body,
    args,
    async,
  );

async function waitDialog() {
  for (let i = 0; i < 1500 && dialogs.length === 0; ++i)
    await new Promise((r) => setTimeout(r, 20));
  return dialogs.shift();
}

const commands = {
  get: ({ url }) => current.goto(url, { waitUntil: 'load' }).then(() => null),
  js: ({ script, args }) => run(current, script, args, false),
  jsAsync: ({ script, args }) => run(current, script, args, true),
  upload: async ({ id, paths }) => {
    const input = await current.$('#' + id);
    // Firefox's WebDriver BiDi cannot choose a folder: a folder's files are
    // given as the folder picker lists them, less their folder's name.
    const files = paths.flatMap((p) =>
      statSync(p).isDirectory()
        ? readdirSync(p)
            .sort()
            .map((n) => join(p, n))
        : [p],
    );
    await input.uploadFile(...files);
    return null;
  },
  click: async ({ id }) => {
    await current.$eval('#' + id, (el) => el.click());
    return null;
  },
  dialog: async ({ accept, text }) => {
    const d = await waitDialog();
    if (!d) throw new Error('no dialog came');
    const message = d.message();
    if (accept) await d.accept(text ?? undefined);
    else await d.dismiss();
    return message;
  },
  dialogPending: () => dialogs.length > 0,
  current: () => tabs.indexOf(current),
  newTab: async () => {
    current = await watch(await context.newPage());
    return tabs.length - 1;
  },
  tab: ({ n }) => {
    current = tabs[n];
    return current.bringToFront().then(() => null);
  },
  closeTab: async () => {
    const n = tabs.indexOf(current);
    await current.close({ runBeforeUnload: false });
    tabs[n] = null;
    return null;
  },
  refresh: () => current.reload({ waitUntil: 'load' }).then(() => null),
  screenshot: ({ path }) => current.screenshot({ path }).then(() => null),
  size: ({ width, height }) => current.setViewport({ width, height }).then(() => null),
  press: async ({ keys }) => {
    for (const k of keys) {
      const parts = k.split('+');
      const key = parts.pop();
      for (const m of parts) await current.keyboard.down(m);
      await current.keyboard.press(key);
      for (const m of parts.reverse()) await current.keyboard.up(m);
    }
    return null;
  },
  focus: ({ selector }) => current.focus(selector).then(() => null),
  errors: () => errors.splice(0),
  fresh: () => fresh().then(() => null),
  quit: async () => {
    await browser.close();
    process.exit(0);
  },
};

for await (const line of createInterface({ input: process.stdin })) {
  const cmd = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await commands[cmd.op](cmd)) ?? null };
  } catch (e) {
    answer = { error: String(e && e.stack ? e.stack : e) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
}
await browser.close();
