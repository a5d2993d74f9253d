// A world built in the studio from one room to a zip the terminal program
// plays, in Chromium and Firefox ESR: the README's walk-through, step by
// step, from "New empty world" in Your worlds. Then the studio as the
// page's addon: taken out and brought back; and a write of another writer
// between the studio's reading of the store and its commit.
//
// Usage: node test_studio_world.mjs SITE_DIR [--engine chromium|firefox] [--vorlan PATH]

import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import {
  assert,
  until,
  openMap,
  fill,
  chooseRoom,
  stored,
  open,
  plant,
  press,
  settled,
  dialogue,
  answer,
  status,
  linesOf,
  rooms,
  runCases,
  savedZip,
  TOWER_WORLD,
} from './test_util.mjs';

const save = async (page, file) => {
  await page.click('#studio-form button[type=submit]');
  await status(page, 'Saved ' + file + '.');
};

async function newRoom(page, name, direction) {
  await press(page, 'New room');
  await until(page, 'New room', () => document.getElementById('studio-new').open);
  await page.evaluate(() => (document.getElementById('studio-new-name').value = ''));
  await page.type('#studio-new-name', name);
  await page.select('#studio-new-direction', direction);
  await page.click('#studio-new button[type=submit]');
  await until(
    page,
    name + ' on the map',
    (n) => !!document.querySelector(`#studio-map g.room[data-room="${n}"]`),
    name,
  );
}

// The played world's files, through the page's own API (a world the
// library made has a database of its own).
async function worldFiles(page) {
  const files = await page.evaluate(() =>
    import('./src/page.js').then((m) =>
      m.world.files().then((all) => all.map(([k, v]) => [k, Array.from(v)])),
    ),
  );
  return new Map(files.map(([k, v]) => [k, Buffer.from(v)]));
}

// The folder of the unzipped world: where its Vorlan.cfg is (the zip's
// top, or its one folder).
function worldFolder(dir) {
  if (fs.existsSync(path.join(dir, 'Vorlan.cfg'))) return dir;
  const inner = fs.readdirSync(dir).map((d) => path.join(dir, d));
  return inner.find((d) => fs.existsSync(path.join(d, 'Vorlan.cfg')));
}

async function testFromOneRoomToAPlayedZip(page, ctx) {
  assert(ctx.vorlan, 'needs the terminal program (--vorlan, or build/vorlan)');
  // 0. New empty world, in Your worlds: one room, Shore, where play starts.
  await open(page, ctx.base);
  await page.click('nav [data-view="library"]');
  await page.click('#new-empty-world');
  await dialogue(page, 'New empty world');
  await answer(page, { 'World name': 'Seaside', 'First room': 'Shore' }, 'Make the world');
  await until(page, 'the new world', () => document.title.startsWith('Seaside'));
  await settled(page, "the new world's first prompt");
  const made = await worldFiles(page);
  assert([...made.keys()].sort().join() === 'Shore,Vorlan.cfg', 'one room: ' + [...made.keys()]);
  await openMap(page);
  // 1. The room there: its description.
  await chooseRoom(page, 'Shore');
  await fill(page, 'Description line 1', 'Waves on sand.');
  await save(page, 'Shore');
  // 2. New room, north of it, with the way back.
  await newRoom(page, 'Tower', '0');
  await chooseRoom(page, 'Tower');
  await fill(page, 'Description line 1', 'A cold stone tower.');
  await save(page, 'Tower');
  // 3. A room on its own, then Connect: down from Tower, and back up.
  await newRoom(page, 'Cellar', '-1');
  await chooseRoom(page, 'Cellar');
  await fill(page, 'Description line 1', 'Dark and damp.');
  await save(page, 'Cellar');
  await chooseRoom(page, 'Tower');
  await press(page, 'Connect');
  await dialogue(page, 'Connect');
  await answer(page, { 'To the room': 'Cellar', Direction: 'down' }, 'Connect');
  await status(page, 'Connected Tower down to Cellar, and Cellar up back.');
  // 4. Rename room: the exit follows.
  await chooseRoom(page, 'Cellar');
  await press(page, 'Rename room');
  await dialogue(page, 'Rename room');
  await answer(page, { 'New name': 'Vault' }, 'Rename room');
  await status(page, 'Renamed Cellar to Vault.');
  // 5. Start here, on Tower, then Undo: the world starts on the Shore again.
  await chooseRoom(page, 'Tower');
  await press(page, 'Start here');
  await status(page, 'The world starts in Tower.');
  await press(page, 'Undo');
  await status(page, 'Undone: Start here: Tower.');
  // 6. Find room finds the vault by its words.
  await page.type('#studio-find', 'damp');
  await page.keyboard.press('Enter');
  await until(
    page,
    'Vault found',
    () => document.querySelector('#studio-form h2').textContent === 'Room Vault',
  );
  const files = await worldFiles(page);
  assert(/^\d+\r\nShore\r\n$/.test(files.get('Vorlan.cfg').toString()), 'the start: Shore');
  assert(linesOf(files, 'Tower')[10] === 'Vault' && !files.has('Cellar'), 'Tower down to Vault');
  // Nothing the author made is a finding (the program's own GO HOME and
  // the like may be).
  const findings = await page.evaluate(
    () => document.getElementById('studio-findings').textContent,
  );
  assert(!/Shore|Tower|Vault|Cellar/.test(findings), findings);
  await playTheZip(page, ctx);
}

// 7. Save as .zip, unzipped, played by the terminal program.
async function playTheZip(page, ctx) {
  const zip = await savedZip(page);
  const dir = path.join(ctx.work, 'built-' + Date.now());
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, 'world.zip'), zip);
  execFileSync('unzip', ['-q', 'world.zip', '-d', 'world'], { cwd: dir });
  const folder = worldFolder(path.join(dir, 'world'));
  assert(folder, 'the zip holds Vorlan.cfg');
  const out = execFileSync(ctx.vorlan, ['-C', folder], {
    input: 'n\nd\nq\n', // one command a line, as a walkthrough
    env: { ...process.env, VORLAN_WAIT_SCALE: '0', VORLAN_SOUND: 'off' },
  }).toString('latin1');
  const at = ['Waves on sand.', 'A cold stone tower.', 'Dark and damp.'].map((t) => out.indexOf(t));
  assert(
    at.every((n, i) => n >= 0 && (i === 0 || n > at[i - 1])),
    'played in order:\n' + out,
  );
}

// dispose() takes the Map view, its keys and its hook out of the page, and
// the page shows Play; activate(page) with the page's API brings it back
// once, however often it is called, and it draws the world again.
async function testDisposeAndActivateAgain(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  await chooseRoom(page, 'Shore');
  await fill(page, 'Title line', 'Shore, mine');
  await save(page, 'Shore');
  const parts = () => ({
    buttons: document.querySelectorAll('nav [data-view="map"]').length,
    sections: document.querySelectorAll('#studio').length,
    hook: !!window.vorlanStudio,
    play: !document.getElementById('view-play').hidden,
  });
  await page.evaluate(
    async (base) => (await import(base + 'studio/studio.js')).dispose(),
    ctx.base,
  );
  const gone = await page.evaluate(parts);
  assert(
    !gone.buttons && !gone.sections && !gone.hook,
    'the studio is gone: ' + JSON.stringify(gone),
  );
  assert(gone.play, 'the page shows Play');
  // Its keys left with it: Ctrl+Z outside a field undoes nothing.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await page.evaluate(async (base) => {
    const studio = await import(base + 'studio/studio.js');
    const api = await import(base + 'src/page.js');
    studio.activate(api);
    studio.activate(api);
  }, ctx.base);
  await openMap(page);
  const back = await page.evaluate(parts);
  assert(
    back.buttons === 1 && back.sections === 1 && back.hook,
    'back once: ' + JSON.stringify(back),
  );
  const drawn = (await rooms(page)).sort().join();
  assert(drawn === 'Shore,Tower,Yard', 'the map drawn again: ' + drawn);
  assert(linesOf(await stored(page), 'Shore')[0] === 'Shore, mine', 'the save was not undone');
}

// Another writer writes Shore after the studio read the store for a save
// and before its write commits: the store's compare-and-write refuses the
// save (the module's version check saw the file as it was), and the other
// writer's Shore stays.
async function testWriteBetweenReadAndCommit(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  await chooseRoom(page, 'Shore');
  await fill(page, 'Item list', 'a shell');
  await page.evaluate(async (base) => {
    const storage = await import(base + 'src/storage.js');
    const studio = vorlanStudio.world;
    const played = studio.played;
    const theirs = Uint8Array.from('Shore, theirs' + '\r\n'.repeat(12), (c) => c.charCodeAt(0));
    studio.played = {
      ...played,
      async write(key, data, how) {
        studio.played = played;
        await storage.writeFile(played.id, key, theirs, { writer: storage.TAB + ' another' });
        return played.write(key, data, how);
      },
    };
  }, ctx.base);
  await page.click('#studio-form button[type=submit]');
  await status(page, 'The room Shore was changed elsewhere since it was opened');
  const shore = linesOf(await stored(page), 'Shore');
  assert(shore[0] === 'Shore, theirs' && shore[11] === '', "the other writer's Shore stays");
}

runCases([testFromOneRoomToAPlayedZip, testDisposeAndActivateAgain, testWriteBetweenReadAndCommit]);
