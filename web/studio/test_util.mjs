// What the studio's browser tests share beyond web/test_harness.mjs (the
// server, the browsers, a fresh context per case, the runner): the page's
// controls found as a user finds them, the world as the browser keeps it.
//
// Each test file runs as: node FILE SITE_DIR [--engine chromium|firefox]
// [--screenshot PNG] [--case NAME] [--vorlan PATH] (a site built with build.sh --test, which has the
// page's test hook). It prints one line per case and "N passed, N failed",
// and exits 1 on a failure.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as harness from '../test_harness.mjs';

export const { assert } = harness;
const { site: siteDir, opt, engines, only } = harness.options();
export const site = siteDir;
export const screenshot = opt('--screenshot');
// The terminal program, to play an exported world.
const vorlan =
  opt('--vorlan') ||
  [new URL('../../build/vorlan', import.meta.url).pathname].find((f) => fs.existsSync(f)) ||
  null;

export const until = (page, what, fn, ...fnArgs) =>
  harness.until(page, what, fn, fnArgs, async (p) => 'screen:\n' + (await screen(p)).join('\n'));

const screen = (page) =>
  page.evaluate(() => (window.vorlanPage ? vorlanPage.screen() : ['(no page)'])).catch(() => []);
export const settled = (page, what) =>
  until(page, what, () => !!window.vorlanPage && vorlanPage.settled());

export async function open(page, base) {
  await page.goto(base + 'index.html?waitscale=0');
  await settled(page, 'the first prompt');
}

// Opens the Map view and waits until it is drawn (again).
export async function openMap(page) {
  const before = await page.evaluate(() => (window.vorlanStudio ? vorlanStudio.draws : 0));
  await page.click('nav [data-view="map"]');
  await until(page, 'the map', (n) => window.vorlanStudio && vorlanStudio.draws > n, before);
}

// The form's field of that label: its id, found through the label, as a
// screen reader names it.
export async function fieldId(page, label) {
  const id = await page.evaluate((text) => {
    const l = [...document.querySelectorAll('#studio-form label')].find(
      (x) => x.textContent === text,
    );
    return l ? l.htmlFor : null;
  }, label);
  assert(id, 'a field labelled "' + label + '"');
  return '#' + id;
}

export async function fill(page, label, text) {
  const id = await fieldId(page, label);
  await page.click(id, { clickCount: 3 });
  await page.evaluate((sel) => {
    document.querySelector(sel).select();
  }, id);
  await page.keyboard.press('Backspace');
  await page.type(id, text);
}

export const value = (page, sel) => page.evaluate((s) => document.querySelector(s).value, sel);
export const rooms = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#studio-map g.room')].map((g) => g.dataset.room),
  );
export const place = (page, file) =>
  page.evaluate((f) => {
    const r = document
      .querySelector(`#studio-map g.room[data-room="${f}"]`)
      .getBoundingClientRect();
    return [r.x, r.y];
  }, file);

// Chooses a room on the map by keyboard: Tab into the map, the arrows
// along the exits, Enter; or by a click.
export async function chooseRoom(page, file) {
  await page.click(`#studio-map g.room[data-room="${file}"]`);
  await until(
    page,
    file + ' in the form',
    (f) => document.querySelector('#studio-form h2').textContent === 'Room ' + f,
    file,
  );
}

// The world as the browser keeps it: file name (one character per byte) -> bytes.
export async function stored(page) {
  const files = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const q = indexedDB.open('vorlan', 1);
        q.onsuccess = () => {
          const tx = q.result.transaction('files', 'readonly');
          const st = tx.objectStore('files');
          let keys, values;
          st.getAllKeys().onsuccess = (e) => (keys = e.target.result);
          st.getAll().onsuccess = (e) => (values = e.target.result);
          tx.oncomplete = () => resolve(keys.map((k, i) => [k, Array.from(values[i])]));
        };
      }),
  );
  return new Map(files.map(([k, v]) => [k, Buffer.from(v)]));
}

// Tower is the start, and is named by Shore's exit north, by Shore's "*"
// marker and by Yard's title (TAKE KEY: the letters after the K of
// "KTower"), which a rename cannot rewrite exactly.
export const TOWER_WORLD = {
  'Vorlan.cfg': '3\r\nTower\r\n',
  Shore: ['Shore, see *tower', 'Waves on sand.', '', '', '', 'Tower', '', '', 'Yard'],
  Tower: ['Tower top', 'Wind.', '', '', '', '', 'Shore'],
  Yard: ['Yard KTower', 'Mud.', '', '', '', '', '', 'Shore', '', '', '', 'a key'],
};

// Writes a world where the page keeps its own (the library's first
// world), before the page is opened: files maps a name to its twelve lines
// (a room) or to its text.
export async function plant(page, ctx, files) {
  await page.goto(ctx.base + BLANK);
  const all = Object.entries(files).map(([k, v]) => [
    k,
    Array.isArray(v) ? [...v, ...Array(12).fill('')].slice(0, 12).join('\r\n') + '\r\n' : v,
  ]);
  await page.evaluate(
    (list) =>
      new Promise((resolve) => {
        const q = indexedDB.open('vorlan', 1);
        q.onupgradeneeded = () => q.result.createObjectStore('files');
        q.onsuccess = () => {
          const tx = q.result.transaction('files', 'readwrite');
          const st = tx.objectStore('files');
          st.clear();
          for (const [k, v] of list)
            st.put(
              Uint8Array.from(v, (c) => c.charCodeAt(0)),
              k,
            );
          tx.oncomplete = () => resolve(true);
        };
      }),
    all,
  );
  await open(page, ctx.base);
}

// axe-core's A and AA checks of the page as it is now.
export async function axe(page, ctx, where) {
  if (!(await page.evaluate(() => !!window.axe)))
    await page.addScriptTag({ url: ctx.base + 'axe.min.js' });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, {
      runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'],
    });
    return r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.html).join(' | '));
  });
  assert(found.length === 0, 'A or AA violations (' + where + '):\n' + found.join('\n'));
}

// Clicks the enabled button of that text (in the studio, or the scope).
export async function press(page, text, scope = '#studio') {
  const ok = await page.evaluate(
    (t, sc) => {
      const b = [...document.querySelectorAll(sc + ' button')].find(
        (x) => x.textContent === t && !x.disabled,
      );
      if (b) b.click();
      return !!b;
    },
    text,
    scope,
  );
  assert(ok, 'an enabled button "' + text + '"');
}

// Waits for the page's dialogue of that title.
export const dialogue = (page, title) =>
  until(
    page,
    'the dialogue "' + title + '"',
    (t) => {
      const d = document.querySelector('dialog[open]');
      return d && d.querySelector('h2').textContent === t;
    },
    title,
  );

// Sets the open dialogue's fields by their labels (a list's option by its
// text), then presses its button of that text (none: leaves it open).
export async function answer(page, values, action) {
  const missing = await page.evaluate(
    (vals, act) => {
      const d = document.querySelector('dialog[open]');
      for (const [label, v] of Object.entries(vals)) {
        const l = [...d.querySelectorAll('label')].find((x) => x.textContent === label);
        if (!l) return label;
        const input = document.getElementById(l.htmlFor);
        if (input.tagName === 'SELECT') {
          const o = [...input.options].find((x) => x.textContent === v);
          if (!o) return label + ': ' + v;
          input.value = o.value;
        } else input.value = v;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }
      if (act) {
        const b = [...d.querySelectorAll('button')].find((x) => x.textContent === act);
        if (!b) return act;
        b.click();
      }
      return null;
    },
    values,
    action,
  );
  assert(!missing, 'the dialogue has ' + missing);
}

// The form's status line once it says something that holds the text.
export const status = (page, text) =>
  until(
    page,
    'the status "' + text + '"',
    (t) => {
      const s = document.querySelector('#studio-form .status').textContent;
      return s.includes(t) && s;
    },
    text,
  );

// A stored file's twelve lines.
export const linesOf = (files, key) => files.get(key).toString('latin1').split('\r\n');

export const room = (...lines) =>
  Buffer.concat(lines.map((l) => Buffer.concat([Buffer.from(l, 'latin1'), Buffer.from('\r\n')])));

// A page of the site's origin to write a world from before the page is
// opened: it names its icon, as the site's pages do.
export const BLANK = 'blank.html';

// Save as .zip from the Play view: the bytes of the zip it offers.
export async function savedZip(page) {
  await page.click('nav [data-view="play"]');
  await page.click('#save-zip');
  return Buffer.from(
    await until(
      page,
      'the export',
      () => vorlanPage.downloads.length && vorlanPage.downloads[0].bytes,
    ),
  );
}
const EXTRA = {
  [BLANK]: '<!doctype html><title>blank</title><link rel="icon" href="data:,">',
  'axe.min.js': fs.readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url)),
};

// Runs the cases in both engines, each in a fresh browser context (a
// world of its own); the figures (a function of the page and ctx) in
// Chromium alone. shotCase gets the --screenshot path.
export async function runCases(cases, { figures = null, shotCase = null } = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-studio-test-'));
  const server = await harness.serve(site, EXTRA);
  const tally = new harness.Tally();
  try {
    await harness.runCases(cases, tally, {
      engines,
      only,
      figures,
      viewport: { width: 1400, height: 900 },
      dialogs: true,
      context: (engine, test) => ({
        base: server.base,
        work,
        vorlan,
        screenshot: engine === 'chromium' && test === shotCase ? screenshot : null,
      }),
    });
  } finally {
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  tally.finish();
}
