// Drives headless Firefox ESR (WebDriver BiDi) and Chromium (the DevTools
// protocol) for the browser tests (web/tests/drivers.py) through
// puppeteer-core: one JSON command a line on standard input, one JSON answer
// a line on standard output.
//   node firefox_driver.mjs DOWNLOADS [firefox|chrome]
import puppeteer from 'puppeteer-core';
import { createInterface } from 'node:readline';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

const [downloads, engine = 'firefox'] = process.argv.slice(2);
const chrome = engine === 'chrome';
const browser = chrome
  ? await puppeteer.launch({
      browser: 'chrome',
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
      ],
    })
  : await puppeteer.launch({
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
// The window's size and, in Chromium, a touch screen played (`touch`).
let screen = { width: 1040, height: 800, touch: false };

// Chromium's phone: a mobile viewport at a phone's width, touch if chosen.
const viewport = ({ width, height, touch }) =>
  chrome
    ? { width, height, deviceScaleFactor: 1, isMobile: width < 600, hasTouch: touch }
    : { width, height };

async function watch(page) {
  page.on('console', (m) => {
    if (m.type() !== 'error') return;
    // A failed load names its address only in the message's place.
    const url = m.location()?.url;
    errors.push(url && !m.text().includes(url) ? url + ' - ' + m.text() : m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  page.on('dialog', (d) => dialogs.push(d));
  await page.setViewport(viewport(screen));
  tabs.push(page);
  return page;
}

async function fresh() {
  if (context) await context.close();
  tabs = [];
  errors.splice(0);
  dialogs.splice(0);
  screen = { width: 1040, height: 800, touch: false };
  context = await browser.createBrowserContext(
    chrome ? { downloadBehavior: { policy: 'allow', downloadPath: downloads } } : {},
  );
  current = await watch(await context.newPage());
}

// An async script that never answers fails after BOUND seconds (the Python
// side's), as a WebDriver session's script timeout has it.
const BOUND_MS = 30000;

const evaluate = (page, body, args, async) =>
  page.evaluate(
    (body, args, async, bound) => {
      const fn = new Function(body);
      if (!async) return fn.apply(null, args);
      return new Promise((resolve, reject) => {
        setTimeout(() => reject(new Error('the script did not answer in ' + bound + ' ms')), bound);
        fn.apply(null, [...args, resolve]);
      });
    },
    body,
    args,
    async,
    BOUND_MS,
  );

// A script that meets a page going away runs again in the page that comes
// (as a WebDriver session does): the tests poll the page while it loads anew.
const gone = /Execution context was destroyed|Cannot find context with specified id/;

async function run(page, body, args, async) {
  for (let tries = 0; ; ++tries) {
    try {
      return await evaluate(page, body, args, async);
    } catch (e) {
      if (!gone.test(String(e)) || tries >= 1500) throw e;
      await new Promise((r) => setTimeout(r, 20));
    }
  }
}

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
      !chrome && statSync(p).isDirectory()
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
  size: ({ width, height }) => {
    screen = { ...screen, width, height };
    return current.setViewport(viewport(screen)).then(() => null);
  },
  touch: ({ enabled }) => {
    screen = { ...screen, touch: enabled };
    return current.setViewport(viewport(screen)).then(() => null);
  },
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
