// The studio's figures, printed, never asserted as times (Chromium): its
// share of the site gzipped, the time to draw a 5,000-room world's map, a
// rename in that world, and 100 undos in a row (which must all work).
//
// Usage: node test_studio_figures.mjs SITE_DIR

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  site,
  BLANK,
  assert,
  until,
  open,
  openMap,
  rooms,
  stored,
  plant,
  press,
  dialogue,
  answer,
  status,
  linesOf,
  chooseRoom,
  runCases,
  TOWER_WORLD,
} from './test_util.mjs';

function gz(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

// A grid of 50 by 100 rooms, every exit two-way, written where the page keeps its world.
async function plantGrid(page, ctx) {
  await page.goto(ctx.base + BLANK);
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
}

async function drawAndRename(page, ctx) {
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
  await plantGrid(page, ctx);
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

  await renameInTheMiddle(page);
}

// A rename of a room in the middle: its four neighbours' exits follow.
async function renameInTheMiddle(page) {
  await page.evaluate(() => {
    const g = document.querySelector('#studio-map g.room[data-room="R25050"]');
    g.focus();
    g.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  });
  await until(
    page,
    'R25050 in the form',
    () => document.querySelector('#studio-form h2').textContent === 'Room R25050',
  );
  await press(page, 'Rename room');
  await dialogue(page, 'Rename room');
  const r0 = Date.now();
  await answer(page, { 'New name': 'Renamed' }, 'Rename room');
  await status(page, 'Renamed R25050 to Renamed.');
  const whole = Date.now() - r0;
  const step = await page.evaluate(() => vorlanStudio.world.lastMs);
  const files = await stored(page);
  assert(!files.has('R25050') && linesOf(files, 'R24050')[7] === 'Renamed', 'the rename made');
  console.log(
    `  rename in a 5,000-room world: ${(step / 1000).toFixed(2)} s (the files read, rewritten and ` +
      `written; goal: under 1 s), ${(whole / 1000).toFixed(2)} s with the map drawn again`,
  );
}

async function hundredUndos(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  const before = (await stored(page)).get('Shore');
  await openMap(page);
  await chooseRoom(page, 'Shore');
  for (let i = 1; i <= 100; ++i) {
    await page.evaluate((n) => {
      const input = document.getElementById('studio-line-2');
      input.value = 'Waves, take ' + n + '.';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      document.querySelector('#studio-form button[type=submit]').click();
    }, i);
    await until(
      page,
      'save ' + i,
      (n) => document.querySelectorAll('#studio-steps li:not(.none)').length === n,
      i,
    );
  }
  await page.evaluate(() => document.querySelector('#studio-map g.room[tabindex="0"]').focus());
  const t0 = Date.now();
  await page.keyboard.down('Control');
  for (let i = 0; i < 100; ++i) await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await until(
    page,
    '100 undone',
    () => document.querySelectorAll('#studio-steps li.undone').length === 100,
  );
  const ms = Date.now() - t0;
  assert((await stored(page)).get('Shore').equals(before), 'the world as it was');
  console.log(`  100 undos in a row (Ctrl+Z): ${(ms / 1000).toFixed(2)} s, the room as it was`);
}

async function figures(page, ctx) {
  await drawAndRename(page, ctx);
  await hundredUndos(page, ctx);
}

runCases([], { figures });
