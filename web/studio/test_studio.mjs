// Browser tests of the studio (the page's "Map" view) in Chromium and in
// Firefox ESR, both driven with puppeteer-core (Chromium through CDP,
// Firefox through WebDriver BiDi), then the figures: the studio's share of
// the site, gzipped, and the time to draw a 5,000-room world's map.
//
// Usage: node test_studio.mjs SITE_DIR [--engine chromium|firefox] [--screenshot PNG]
// (a site built with build.sh --test, which has the page's test hook).
// Prints one line per case and "N passed, N failed"; exits 1 on a failure.

import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const BOUND = 30000; // ms any awaited condition may take before the case fails
const args = process.argv.slice(2);
const site = args[0];
const opt = (name) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : null);
const engines = opt('--engine') ? [opt('--engine')] : ['chromium', 'firefox'];
const screenshot = opt('--screenshot');

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain',
};

function serve(folder) {
  const server = http.createServer((req, res) => {
    const rel =
      decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, rel);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function launch(engine) {
  if (engine === 'firefox')
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
    });
  return puppeteer.launch({
    browser: 'chrome',
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--window-size=1400,900'],
  });
}

function assert(cond, what) {
  if (!cond) throw new Error('failed: ' + what);
}

async function until(page, what, fn, ...fnArgs) {
  const end = Date.now() + BOUND;
  for (;;) {
    const v = await page.evaluate(fn, ...fnArgs).catch(() => null);
    if (v) return v;
    if (Date.now() > end)
      throw new Error('waited for ' + what + '; screen:\n' + (await screen(page)).join('\n'));
    await new Promise((r) => setTimeout(r, 25));
  }
}

const screen = (page) =>
  page.evaluate(() => (window.vorlanPage ? vorlanPage.screen() : ['(no page)'])).catch(() => []);
const settled = (page, what) =>
  until(page, what, () => !!window.vorlanPage && vorlanPage.settled());

async function open(page, base) {
  await page.goto(base + 'index.html?waitscale=0');
  await settled(page, 'the first prompt');
}

// Opens the Map view and waits until it is drawn (again).
async function openMap(page) {
  const before = await page.evaluate(() => (window.vorlanStudio ? vorlanStudio.draws : 0));
  await page.click('nav [data-view="map"]');
  await until(page, 'the map', (n) => window.vorlanStudio && vorlanStudio.draws > n, before);
}

// The form's field of that label: its id, found through the label, as a
// screen reader names it.
async function fieldId(page, label) {
  const id = await page.evaluate((text) => {
    const l = [...document.querySelectorAll('#studio-form label')].find(
      (x) => x.textContent === text,
    );
    return l ? l.htmlFor : null;
  }, label);
  assert(id, 'a field labelled "' + label + '"');
  return '#' + id;
}

async function fill(page, label, text) {
  const id = await fieldId(page, label);
  await page.click(id, { clickCount: 3 });
  await page.evaluate((sel) => {
    document.querySelector(sel).select();
  }, id);
  await page.keyboard.press('Backspace');
  await page.type(id, text);
}

const value = (page, sel) => page.evaluate((s) => document.querySelector(s).value, sel);
const rooms = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#studio-map g.room')].map((g) => g.dataset.room),
  );
const place = (page, file) =>
  page.evaluate((f) => {
    const r = document
      .querySelector(`#studio-map g.room[data-room="${f}"]`)
      .getBoundingClientRect();
    return [r.x, r.y];
  }, file);

// Chooses a room on the map by keyboard: Tab into the map, the arrows
// along the exits, Enter; or by a click.
async function chooseRoom(page, file) {
  await page.click(`#studio-map g.room[data-room="${file}"]`);
  await until(
    page,
    file + ' in the form',
    (f) => document.querySelector('#studio-form h2').textContent === 'Room ' + f,
    file,
  );
}

// The world as the browser keeps it: file name (one character per byte) -> bytes.
async function stored(page) {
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

const room = (...lines) =>
  Buffer.concat(lines.map((l) => Buffer.concat([Buffer.from(l, 'latin1'), Buffer.from('\r\n')])));

// ---- the cases ----

async function testStarterMap(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  const files = await rooms(page);
  const world = [...(await stored(page)).keys()].filter(
    (k) => !['Vorlan.cfg', 'Vorlan.log'].includes(k),
  );
  assert(
    JSON.stringify(files.sort()) === JSON.stringify(world.sort()),
    'every room as data-room: ' + files + ' / ' + world,
  );
  assert(files.length === 5, 'five rooms');
  // Each room a focusable control named by its file name.
  const named = await page.evaluate(() =>
    [...document.querySelectorAll('#studio-map g.room')].every(
      (g) =>
        g.getAttribute('role') === 'button' &&
        g.getAttribute('aria-label') === g.dataset.room &&
        g.hasAttribute('tabindex'),
    ),
  );
  assert(named, 'rooms are named, focusable controls');
  const marks = await page.evaluate(() => ({
    start: [...document.querySelectorAll('#studio-map g.room.start')].map((g) => g.dataset.room),
    player: [...document.querySelectorAll('#studio-map g.room.player')].map((g) => g.dataset.room),
    missing: [...document.querySelectorAll('#studio-map g.missing')].map((g) => g.dataset.missing),
    dashed: document.querySelectorAll('#studio-map line.dashed').length,
    red: getComputedStyle(document.querySelector('#studio-map g.missing rect')).stroke,
  }));
  assert(marks.start.join() === 'Livingrm', 'the start marked: ' + marks.start);
  assert(marks.player.join() === 'Livingrm', "the player's room marked: " + marks.player);
  for (const m of ['fronhall', 'desk', 'botland', 'Patio', 'Upland'])
    assert(marks.missing.includes(m), 'missing ' + m);
  assert(marks.dashed > 0, 'TAKE and LOOK dashed');
  assert(marks.red === 'rgb(224, 96, 96)', 'missing rooms red: ' + marks.red);
  // North up, east right.
  const [lx, ly] = await place(page, 'Livingrm');
  const [, dy] = await place(page, 'DiningRm');
  const [kx] = await place(page, 'Kitchen');
  assert(dy < ly && kx > lx, 'DiningRm above Livingrm, Kitchen right of it');
  // By keyboard: into the map with Tab, north along the exit, Enter opens DiningRm.
  await page.focus('nav [data-view="map"]');
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => !!document.activeElement.closest('#studio-map'))) break;
  }
  assert(
    await page.evaluate(() => document.activeElement.dataset.room === 'Livingrm'),
    'Tab reaches the map at the player',
  );
  await page.keyboard.press('ArrowUp');
  assert(
    await page.evaluate(() => document.activeElement.dataset.room === 'DiningRm'),
    'ArrowUp goes north',
  );
  // Zoom and pan by keys, pan by dragging the mouse, and 0 fits the map again.
  const box = () =>
    page.evaluate(() =>
      document.getElementById('studio-map').getAttribute('viewBox').split(' ').map(Number),
    );
  const first = await box();
  await page.keyboard.press('0');
  const fitted = await box();
  assert(fitted[2] >= first[2], 'the first view shows the map, or the part around the player');
  await page.keyboard.press('+');
  const zoomed = await box();
  assert(zoomed[2] < fitted[2], 'the + key zooms in: ' + zoomed + ' / ' + fitted);
  await page.keyboard.down('Shift');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.up('Shift');
  const panned = await box();
  assert(panned[0] > zoomed[0] && panned[2] === zoomed[2], 'Shift+Right pans: ' + panned);
  const r = await page.evaluate(() => {
    const b = document.getElementById('studio-map').getBoundingClientRect();
    return [b.x + 10, b.y + b.height - 10];
  });
  await page.mouse.move(r[0], r[1]);
  await page.mouse.down();
  await page.mouse.move(r[0] + 60, r[1] - 40, { steps: 4 });
  await page.mouse.up();
  const dragged = await box();
  assert(dragged[0] < panned[0] && dragged[1] > panned[1], 'a drag pans: ' + dragged);
  await page.evaluate(() =>
    document.querySelector('#studio-map g.room[data-room="DiningRm"]').focus(),
  );
  await page.keyboard.press('0');
  assert((await box()).join() === fitted.join(), '0 fits the map again');
  await page.keyboard.press('Enter');
  await until(
    page,
    'DiningRm in the form',
    () => document.querySelector('#studio-form h2').textContent === 'Room DiningRm',
  );
  // A finding selects its room and line.
  const finding = await page.evaluate(() =>
    [...document.querySelectorAll('#studio-findings button')].findIndex((b) =>
      b.textContent.includes('Kitchen: east leads to "Upland"'),
    ),
  );
  assert(finding >= 0, "Kitchen's missing east exit is among the findings");
  await page.evaluate(
    (i) => document.querySelectorAll('#studio-findings button')[i].click(),
    finding,
  );
  await until(
    page,
    'Kitchen in the form',
    () => document.querySelector('#studio-form h2').textContent === 'Room Kitchen',
  );
  const focused = await page.evaluate(() => document.activeElement.labels[0].textContent);
  assert(focused === 'East exit', 'the finding focuses its line: ' + focused);
  // The text alternative: every room with its exits.
  await page.click('#studio-list-box summary');
  const text = await until(
    page,
    'the list of rooms',
    () => document.getElementById('studio-list').textContent,
  );
  assert(
    text.includes('Kitchen') &&
      text.includes('south to Livingrm') &&
      text.includes('east to Upland (missing)'),
    text,
  );
}

// axe-core's A and AA checks over the Map view with a room open and the
// text list shown.
async function testAccessibilityCheck(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await chooseRoom(page, 'Kitchen');
  await page.click('#studio-list-box summary');
  await page.addScriptTag({ url: ctx.base + 'axe.min.js' });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, {
      runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'],
    });
    return r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.html).join(' | '));
  });
  assert(found.length === 0, 'no A or AA violations:\n' + found.join('\n'));
}

async function testEditSaveExport(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await chooseRoom(page, 'Kitchen');
  const title = await fieldId(page, 'Title line');
  assert((await value(page, title)) === 'Kitchen ', 'the title as stored');
  await fill(page, 'Title line', 'Kitchen café ╔═╗');
  await fill(page, 'East exit', 'hea');
  // Exits are offered the world's room names.
  const offered = await page.evaluate(
    (id) => {
      const list = document.querySelector(id).list;
      return list ? [...list.options].map((o) => o.value) : [];
    },
    await fieldId(page, 'East exit'),
  );
  assert(
    offered.includes('Heaven') && offered.includes('Kitchen'),
    'room names offered: ' + offered,
  );
  await page.type(await fieldId(page, 'East exit'), 'ven');
  // The 80-character limit and the line as it will look.
  const count = await page.evaluate(
    (id) => document.querySelector(id + '-count').textContent,
    title,
  );
  assert(count === '16/80', 'the count: ' + count);
  await fill(page, 'Description line 4', 'Price: 5 €');
  const shows = await page.evaluate(
    () => document.querySelector('#studio-line-5-shows').textContent,
  );
  assert(shows === 'Price: 5 ?', 'the euro sign has no code page 437 form: ' + shows);
  await fill(page, 'Description line 4', '');
  const draws = await page.evaluate(() => vorlanStudio.draws);
  await page.click('#studio-form button[type=submit]');
  await until(
    page,
    'the save',
    () => document.querySelector('#studio-form .status').textContent === 'Saved Kitchen.',
  );
  await until(page, 'the map drawn again', (n) => vorlanStudio.draws > n, draws);
  const after = await page.evaluate(() => ({
    title: document.querySelector('#studio-map [data-box="Kitchen"] text.title').textContent,
    upland: !!document.querySelector('#studio-map g.missing[data-missing="Upland"]'),
    finding: document.getElementById('studio-findings').textContent.includes('Upland'),
  }));
  assert(after.title === 'Kitchen café ╔═╗', 'the map shows the new title: ' + after.title);
  assert(!after.upland && !after.finding, 'Upland is no longer on the map nor among the findings');
  // The exit in lower case leads to Heaven, by the game's name rules.
  const link = await page.evaluate(() =>
    vorlanStudio.map.rooms.find((r) => r.file === 'Kitchen').ways.find((w) => w.exit === 2),
  );
  assert(link && link.to === 'Heaven', 'east leads to Heaven: ' + JSON.stringify(link));
  // The export holds the new bytes.
  await page.click('nav [data-view="play"]');
  await page.click('#save-zip');
  const zipBytes = Buffer.from(
    await until(
      page,
      'the export',
      () => vorlanPage.downloads.length && vorlanPage.downloads[0].bytes,
    ),
  );
  const zipPath = path.join(ctx.work, 'export.zip');
  fs.writeFileSync(zipPath, zipBytes);
  const kitchen = execFileSync('/usr/bin/python3', [
    '-c',
    'import sys,zipfile;sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("My world/Kitchen"))',
    zipPath,
  ]);
  const lines = kitchen.toString('latin1').split('\r\n');
  assert(
    lines[0] === 'Kitchen caf\x82 \xc9\xcd\xbb',
    'the title in code page 437: ' + JSON.stringify(lines[0]),
  );
  assert(lines[7] === 'heaven', 'the east exit as typed: ' + lines[7]);
  assert(lines.length === 13 && lines[12] === '', 'twelve lines, each ended by CR LF');
}

async function testNewRoomPlayFromHere(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await chooseRoom(page, 'Kitchen');
  const description = await value(page, await fieldId(page, 'Description line 1'));
  await page.click('.studio-bar button:nth-of-type(4)');
  await page.type('#studio-new-name', 'Hell');
  await page.select('#studio-new-direction', '0');
  await page.click('#studio-new button[type=submit]');
  await until(page, 'a refusal', () =>
    document.getElementById('studio-new-status').textContent.includes('There is a room Hell'),
  );
  await page.evaluate(() => (document.getElementById('studio-new-name').value = ''));
  await page.type('#studio-new-name', 'Pantry');
  await page.click('#studio-new button[type=submit]');
  await until(
    page,
    'Pantry on the map',
    () => !!document.querySelector('#studio-map g.room[data-room="Pantry"]'),
  );
  const [px, py] = await place(page, 'Pantry');
  const [kx, ky] = await place(page, 'Kitchen');
  assert(py < ky && Math.abs(px - kx) < 5, 'Pantry drawn north of Kitchen');
  const files = await stored(page);
  assert(
    files.get('Pantry').equals(room('Pantry', '', '', '', '', '', 'Kitchen', '', '', '', '', '')),
    'Pantry links back south',
  );
  assert(
    files.get('Kitchen').toString('latin1').split('\r\n')[5] === 'Pantry',
    "Kitchen's north exit",
  );
  // Pantry gets a description, then a run from Kitchen walks north into it.
  await chooseRoom(page, 'Pantry');
  await fill(page, 'Description line 1', 'A narrow pantry, shelves of jars.');
  await page.click('#studio-form button[type=submit]');
  await until(
    page,
    'the save',
    () => document.querySelector('#studio-form .status').textContent === 'Saved Pantry.',
  );
  await chooseRoom(page, 'Kitchen');
  await page.click('#studio-form button[type=button]');
  await until(page, 'the terminal', () => !document.getElementById('view-play').hidden);
  await until(
    page,
    'the run in Kitchen',
    (d) => vorlanPage.settled() && vorlanPage.screen().some((r) => r.includes(d.trim())),
    description,
  );
  await page.evaluate(() => vorlanPage.type('n\r'));
  await until(
    page,
    'the player in Pantry',
    () => document.getElementById('room').textContent === 'Pantry' && vorlanPage.settled(),
  );
  await until(page, "Pantry's description", () =>
    vorlanPage.screen().some((r) => r.includes('A narrow pantry, shelves of jars.')),
  );
  await openMap(page);
  const player = await page.evaluate(() =>
    [...document.querySelectorAll('#studio-map g.room.player')].map((g) => g.dataset.room),
  );
  assert(player.join() === 'Pantry', 'the map shows where the player went: ' + player);
  if (ctx.screenshot) {
    await chooseRoom(page, 'Kitchen');
    await page.screenshot({ path: ctx.screenshot });
  }
}

// A room whose name is not ASCII (code page 437 byte 0x82) is made, and a
// run starts in it; names other systems would read as paths are refused.
async function testPlayFromACodePageRoom(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  const make = async (name) => {
    await page.click('.studio-bar button:nth-of-type(4)');
    await page.evaluate(() => (document.getElementById('studio-new-name').value = ''));
    await page.type('#studio-new-name', name);
    await page.click('#studio-new button[type=submit]');
  };
  await make('C:x');
  await until(page, 'the refusal of C:x', () =>
    document.getElementById('studio-new-status').textContent.includes('holds \\ or :'),
  );
  await page.keyboard.press('Escape');
  await make('Café');
  await until(
    page,
    'Café on the map',
    () => !!document.querySelector('#studio-map g.room[data-room="Café"]'),
  );
  assert((await stored(page)).has('Caf\x82'), 'the file is named in code page 437');
  await chooseRoom(page, 'Café');
  await fill(page, 'Description line 1', 'Tables and a smell of coffee.');
  await page.click('#studio-form button[type=submit]');
  await until(
    page,
    'the save',
    () => document.querySelector('#studio-form .status').textContent === 'Saved Café.',
  );
  await page.click('#studio-form button[type=button]');
  await until(
    page,
    'the run in Café',
    () =>
      vorlanPage.settled() &&
      vorlanPage.screen().some((r) => r.includes('Tables and a smell of coffee.')),
  );
  assert(
    (await page.evaluate(() => document.getElementById('room').textContent)) === 'Café',
    'the room shown beside the terminal',
  );
}

async function testRefusedWhenAnotherTabChanged(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await chooseRoom(page, 'Kitchen');
  const other = await ctx.browser.newPage();
  try {
    await other.goto(ctx.base + 'index.html?waitscale=0');
    await openMap(other);
    await chooseRoom(other, 'Kitchen');
    await fill(other, 'Item list', 'a knife');
    await other.click('#studio-form button[type=submit]');
    await until(
      other,
      'the other tab saved',
      () => document.querySelector('#studio-form .status').textContent === 'Saved Kitchen.',
    );
  } finally {
    await other.close();
  }
  const theirs = (await stored(page)).get('Kitchen');
  await page.bringToFront();
  await fill(page, 'Title line', 'Mine');
  await page.click('#studio-form button[type=submit]');
  await until(page, 'the refusal', () =>
    document.querySelector('#studio-form .status').textContent.includes('changed elsewhere'),
  );
  assert((await stored(page)).get('Kitchen').equals(theirs), "the other tab's Kitchen stays");
  // Opened again, the form shows the room as it is, and saves.
  await chooseRoom(page, 'Livingrm');
  await chooseRoom(page, 'Kitchen');
  assert(
    (await value(page, await fieldId(page, 'Item list'))) === 'a knife',
    'the form shows the new file',
  );
  await fill(page, 'Title line', 'Mine');
  await page.click('#studio-form button[type=submit]');
  await until(
    page,
    'the save',
    () => document.querySelector('#studio-form .status').textContent === 'Saved Kitchen.',
  );
}

// The game in the same tab rewrites the room the form holds (LINEITEM): the
// form's save is refused and the game's line stays.
async function testRefusedWhenTheGameChanged(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await chooseRoom(page, 'Livingrm');
  await page.click('nav [data-view="play"]');
  for (const line of ['lineitem\r', '12\r', 'a spoon\r']) {
    await settled(page, 'the game waiting');
    await page.evaluate((l) => vorlanPage.type(l), line);
  }
  await until(page, "the game's write", async () => {
    const db = await new Promise((r) => {
      const q = indexedDB.open('vorlan', 1);
      q.onsuccess = () => r(q.result);
    });
    const data = await new Promise((r) => {
      db.transaction('files').objectStore('files').get('Livingrm').onsuccess = (e) =>
        r(e.target.result);
    });
    db.close();
    return new TextDecoder('latin1').decode(data).split('\r\n').includes('a spoon');
  });
  const games = (await stored(page)).get('Livingrm');
  await openMap(page);
  await fill(page, 'Title line', 'Mine');
  await page.click('#studio-form button[type=submit]');
  await until(page, 'the refusal', () =>
    document.querySelector('#studio-form .status').textContent.includes('changed elsewhere'),
  );
  assert((await stored(page)).get('Livingrm').equals(games), "the game's Livingrm stays");
  // Opened again, the form holds the game's line and none of the edit.
  await page.click('#studio-form button.reopen');
  await until(page, 'the room as the game wrote it', () =>
    [...document.querySelectorAll('#studio-form input')].some((i) => i.value === 'a spoon'),
  );
  const title = await value(page, await fieldId(page, 'Title line'));
  assert(title !== 'Mine', 'the refused edit is gone: ' + title);
}

// ---- the figures ----

function gz(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

async function figures(page, ctx) {
  const parts = [
    'vorlan_studio.js',
    'vorlan_studio.wasm',
    ...fs.readdirSync(path.join(site, 'studio')).map((f) => 'studio/' + f),
  ];
  let total = 0;
  for (const p of parts) total += gz(path.join(site, p));
  console.log(
    `  studio's share of the site: ${(total / 1024).toFixed(1)} KB gzipped (goal: under 300 KB)`,
  );
  // A grid of 50 by 100 rooms, every exit two-way, written where the page keeps its world.
  await page.goto(ctx.base + 'blank.txt');
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        const name = (x, y) => 'R' + String(x).padStart(2, '0') + String(y).padStart(3, '0');
        const q = indexedDB.open('vorlan', 1);
        q.onupgradeneeded = () => q.result.createObjectStore('files');
        q.onsuccess = () => {
          const tx = q.result.transaction('files', 'readwrite');
          const st = tx.objectStore('files');
          st.clear();
          const enc = new TextEncoder();
          st.put(enc.encode('1\r\nR00000\r\n'), 'Vorlan.cfg');
          for (let y = 0; y < 100; ++y)
            for (let x = 0; x < 50; ++x) {
              const ex = (dx, dy) =>
                x + dx < 0 || x + dx >= 50 || y + dy < 0 || y + dy >= 100
                  ? ''
                  : name(x + dx, y + dy);
              const lines = [
                name(x, y) + ' a room',
                'A room of the grid.',
                '',
                '',
                '',
                ex(0, -1),
                ex(0, 1),
                ex(1, 0),
                ex(-1, 0),
                '',
                '',
                '',
              ];
              st.put(enc.encode(lines.map((l) => l + '\r\n').join('')), name(x, y));
            }
          tx.oncomplete = () => resolve(true);
        };
      }),
  );
  await open(page, ctx.base);
  const t0 = await page.evaluate(() => performance.now());
  await openMap(page);
  const ms = await page.evaluate(
    (start) =>
      new Promise((r) =>
        requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now() - start))),
      ),
    t0,
  );
  const count = (await rooms(page)).length;
  assert(count === 5000, '5,000 rooms drawn: ' + count);
  console.log(
    `  map view of a 5,000-room world: ${(ms / 1000).toFixed(2)} s from "Map" to drawn (goal: under 2 s)`,
  );
}

const CASES = [
  testStarterMap,
  testAccessibilityCheck,
  testEditSaveExport,
  testNewRoomPlayFromHere,
  testPlayFromACodePageRoom,
  testRefusedWhenAnotherTabChanged,
  testRefusedWhenTheGameChanged,
];

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-studio-test-'));
  const served = path.join(work, 'site');
  fs.cpSync(site, served, { recursive: true });
  // blank.txt: a page of the site to write a world from; a browser asks a
  // text page for its icon.
  for (const name of ['blank.txt', 'favicon.ico']) fs.writeFileSync(path.join(served, name), '');
  fs.copyFileSync(
    new URL('../node_modules/axe-core/axe.min.js', import.meta.url),
    path.join(served, 'axe.min.js'),
  );
  const server = await serve(served);
  const base = `http://127.0.0.1:${server.address().port}/`;
  let passed = 0;
  let failed = 0;
  try {
    for (const engine of engines) {
      for (const test of [...CASES, figures]) {
        if (test === figures && engine !== 'chromium') continue;
        // Each case in a browser of its own: a world of its own.
        const browser = await launch(engine);
        const errors = [];
        try {
          const page = await browser.newPage();
          await page.setViewport({ width: 1400, height: 900 });
          page.on('pageerror', (e) => errors.push(String(e)));
          page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
          page.on('dialog', (d) => d.accept());
          const started = Date.now();
          const ctx = {
            base,
            browser,
            work,
            screenshot:
              engine === 'chromium' && test === testNewRoomPlayFromHere ? screenshot : null,
          };
          if (test === figures) console.log('figures (' + engine + '):');
          await test(page, ctx);
          if (errors.length) throw new Error('errors in the page: ' + errors.join('; '));
          if (test !== figures)
            console.log(
              `ok    ${engine.padEnd(9)} ${test.name.padEnd(36)} ${((Date.now() - started) / 1000).toFixed(1)} s`,
            );
          passed += 1;
        } catch (e) {
          failed += 1;
          console.log(`FAIL  ${engine} ${test.name}\n${e.stack || e}`);
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
