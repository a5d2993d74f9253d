// Browser tests of the studio (the page's "Map" view) in Chromium and in
// Firefox ESR: the starter map, axe-core's checks, an edit saved and
// exported, New room, a code page 437 room. (Saves refused after another
// tab's or the game's change are in test_studio_edit.mjs, the figures in
// test_studio_figures.mjs.)
//
// Usage: node test_studio.mjs SITE_DIR [--engine chromium|firefox] [--screenshot PNG]

import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import {
  assert,
  until,
  open,
  openMap,
  fieldId,
  fill,
  value,
  rooms,
  place,
  chooseRoom,
  stored,
  room,
  runCases,
  savedZip,
} from './test_util.mjs';

// ---- the cases ----

// The starter world's map: rooms and marks, keys, zoom and pan, findings, the list.
async function testStarterMap(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await roomsAndMarks(page);
  await keysZoomAndPan(page);
  await findingAndList(page);
}

// Every room a named control; the start, the player, the missing marked; north up.
async function roomsAndMarks(page) {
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
    dashed: document.querySelectorAll('#studio-map .link.dashed').length,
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
}

// Tab into the map, along an exit; zoom, pan and fit; Enter opens the room.
async function keysZoomAndPan(page) {
  // By keyboard: into the map with Tab, north along the exit, Enter opens DiningRm.
  await page.focus('nav [data-view="map"]');
  for (let i = 0; i < 20; ++i) {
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
}

async function findingAndList(page) {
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
  await exportHoldsTheSave(page, ctx);
}

// The export holds the new bytes: the title in code page 437, the exit as typed.
async function exportHoldsTheSave(page, ctx) {
  const zipBytes = await savedZip(page);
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
  await playIntoPantry(page, ctx, description);
}

// Pantry gets a description, then a run from Kitchen (whose first line of
// description is given) walks north into it.
async function playIntoPantry(page, ctx, description) {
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

const CASES = [
  testStarterMap,
  testAccessibilityCheck,
  testEditSaveExport,
  testNewRoomPlayFromHere,
  testPlayFromACodePageRoom,
];

runCases(CASES, { shotCase: testNewRoomPlayFromHere });
