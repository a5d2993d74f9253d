// Browser tests of the studio's changes of more than a room's lines, in
// Chromium and Firefox ESR: "Rename room", "Delete room", "Connect" (the
// dialogue and a drag), "Start here", and "Undo" and "Redo" of each
// (buttons, Ctrl+Z and Ctrl+Shift+Z, the list of steps); a save and an
// undo refused after another tab's or the game's change.
//
// Usage: node test_studio_edit.mjs SITE_DIR [--engine chromium|firefox]

import {
  assert,
  until,
  open,
  openMap,
  settled,
  value,
  fieldId,
  fill,
  chooseRoom,
  stored,
  plant,
  press,
  dialogue,
  answer,
  status,
  linesOf,
  runCases,
  TOWER_WORLD,
} from './test_util.mjs';

const steps = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#studio-steps li')].map((l) => l.textContent));

// Ctrl+Z, or Ctrl+Shift+Z, with the focus on the map.
async function undoKey(page, shift) {
  await page.evaluate(() => document.querySelector('#studio-map g.room[tabindex="0"]').focus());
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press('z');
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

async function testRenameRoomAndUndo(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  const before = await stored(page);
  await openMap(page);
  await chooseRoom(page, 'Tower');
  await press(page, 'Rename room');
  await dialogue(page, 'Rename room');
  // A name the world has already is refused in the dialogue, which stays.
  await answer(page, { 'New name': 'shore' }, 'Rename room');
  await until(page, 'the refusal', () =>
    document.querySelector('dialog[open] .dialog-error').textContent.includes('already'),
  );
  await answer(page, { 'New name': 'Spire' }, 'Rename room');
  await status(page, 'Renamed Tower to Spire. 1 left as findings.');
  let files = await stored(page);
  assert(!files.has('Tower') && files.has('Spire'), 'the file renamed: ' + [...files.keys()]);
  assert(linesOf(files, 'Shore')[0] === 'Shore, see *Spire', "Shore's marker");
  assert(linesOf(files, 'Shore')[5] === 'Spire', "Shore's exit north");
  assert(files.get('Vorlan.cfg').toString() === '3\r\nSpire\r\n', 'the start');
  assert(files.get('Yard').equals(before.get('Yard')), "Yard's title as it was");
  const shown = await page.evaluate(() => ({
    heading: document.querySelector('#studio-form h2').textContent,
    start: [...document.querySelectorAll('#studio-map g.room.start')].map((g) => g.dataset.room),
    findings: document.getElementById('studio-findings').textContent,
  }));
  assert(shown.heading === 'Room Spire', 'the form holds Spire: ' + shown.heading);
  assert(shown.start.join() === 'Spire', 'the start marked: ' + shown.start);
  assert(
    shown.findings.includes('Warning: Yard: TAKE K led to Tower by the letters of its title line'),
    'what was left is a finding: ' + shown.findings,
  );
  assert(
    (await steps(page)).join() === 'Rename Tower to Spire',
    'the step: ' + (await steps(page)),
  );
  // Ctrl+Z undoes it whole; Ctrl+Shift+Z makes it again; Undo again.
  await undoKey(page, false);
  await status(page, 'Undone: Rename Tower to Spire.');
  files = await stored(page);
  assert(
    [...before].every(([k, v]) => files.has(k) && files.get(k).equals(v)) &&
      files.size === before.size,
    'the world as it was: ' + [...files.keys()],
  );
  assert((await steps(page)).join() === 'Rename Tower to Spire (undone)', 'listed as undone');
  await undoKey(page, true);
  await status(page, 'Made again: Rename Tower to Spire.');
  assert((await stored(page)).has('Spire'), 'renamed again');
  await press(page, 'Undo');
  await status(page, 'Undone: Rename Tower to Spire.');
  assert((await stored(page)).has('Tower'), 'back to Tower');
  // Ctrl+Shift+Z in a text field is the field's own.
  await chooseRoom(page, 'Shore');
  await fill(page, 'Title line', 'Shore changed');
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('z');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  // Had the key redone the rename, this Redo (queued after it) would find
  // nothing to make again.
  await press(page, 'Redo');
  await status(page, 'Made again: Rename Tower to Spire.');
}

async function testDeleteRoomAndUndo(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  await chooseRoom(page, 'Yard');
  await press(page, 'Delete room');
  await dialogue(page, 'Delete room');
  const text = await page.evaluate(() => document.querySelector('dialog[open] p').textContent);
  assert(text.includes('Delete the room Yard?') && text.includes('Shore'), text);
  // Esc cancels.
  await page.keyboard.press('Escape');
  await until(page, 'the dialogue closed', () => !document.querySelector('dialog[open]'));
  assert((await stored(page)).has('Yard'), 'Esc deletes nothing');
  await press(page, 'Delete room');
  await dialogue(page, 'Delete room');
  await answer(page, {}, 'Delete room');
  await status(page, 'Deleted Yard.');
  assert(!(await stored(page)).has('Yard'), 'the file is gone');
  const after = await page.evaluate(() => ({
    missing: [...document.querySelectorAll('#studio-map g.missing')].map((g) => g.dataset.missing),
    findings: document.getElementById('studio-findings').textContent,
    heading: document.querySelector('#studio-form h2').textContent,
  }));
  assert(after.missing.includes('Yard'), 'Yard shown as missing: ' + after.missing);
  assert(after.findings.includes('Shore: west leads to "Yard"'), after.findings);
  assert(after.heading === 'No room chosen', 'the form let go of Yard: ' + after.heading);
  await press(page, 'Undo');
  await status(page, 'Undone: Delete room Yard.');
  assert((await stored(page)).has('Yard'), 'Yard back');
}

async function testConnectAndStartHere(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  // From the keyboard: Connect from Yard up to Tower, with the way back.
  await chooseRoom(page, 'Yard');
  await press(page, 'Connect');
  await dialogue(page, 'Connect');
  await answer(page, { 'To the room': 'Tower', Direction: 'east (leads to Shore)' }, 'Connect');
  await until(page, 'the refusal', () =>
    document.querySelector('dialog[open]').textContent.includes('leads somewhere already'),
  );
  await answer(
    page,
    { Direction: 'up', 'The way back': 'an exit back the opposite way' },
    'Connect',
  );
  await status(page, 'Connected Yard up to Tower, and Tower down back.');
  const files = await stored(page);
  assert(
    linesOf(files, 'Yard')[9] === 'Tower' && linesOf(files, 'Tower')[10] === 'Yard',
    'up and down',
  );
  await connectByDrag(page);
  await startHereAndUndo(page);
}

// A drag from Tower to Yard: the dialogue comes with Yard and the
// direction of its place (south, which Tower's exit to Shore holds).
async function connectByDrag(page) {
  const centre = (f) =>
    page.evaluate((file) => {
      const r = document
        .querySelector(`#studio-map g.room[data-room="${file}"] rect`)
        .getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    }, f);
  const [tx, ty] = await centre('Tower');
  const [yx, yy] = await centre('Yard');
  await page.mouse.move(tx, ty);
  await page.mouse.down();
  await page.mouse.move((tx + yx) / 2, (ty + yy) / 2, { steps: 5 });
  await page.mouse.move(yx, yy, { steps: 5 });
  await page.mouse.up();
  await dialogue(page, 'Connect');
  const chosen = await page.evaluate(() =>
    [...document.querySelectorAll('dialog[open] select')].map(
      (s) => s.selectedOptions[0].textContent,
    ),
  );
  assert(chosen[0] === 'Yard' && chosen[1].startsWith('south'), 'from the drag: ' + chosen);
  await answer(page, { Direction: 'west', 'The way back': 'none: one way' }, 'Connect');
  await status(page, 'Connected Tower west to Yard.');
  const files = await stored(page);
  assert(linesOf(files, 'Tower')[8] === 'Yard', "Tower's west exit");
  assert(linesOf(files, 'Yard')[7] === 'Shore', "Yard's east exit as it was");
}

// Start here: Vorlan.cfg's position, the mark on the map; then the three
// steps undone.
async function startHereAndUndo(page) {
  await chooseRoom(page, 'Yard');
  await press(page, 'Start here');
  await status(page, 'The world starts in Yard.');
  assert((await stored(page)).get('Vorlan.cfg').toString() === '3\r\nYard\r\n', 'the start');
  const start = await page.evaluate(() => ({
    rooms: [...document.querySelectorAll('#studio-map g.room.start')].map((g) => g.dataset.room),
    mark: document.querySelector('#studio-map [data-box="Yard"] text.marks').textContent,
  }));
  assert(start.rooms.join() === 'Yard' && start.mark.includes('▶ start'), JSON.stringify(start));
  assert(
    (await steps(page)).join('|') ===
      'Connect Yard up to Tower|Connect Tower west to Yard|Start here: Yard',
    'the steps: ' + (await steps(page)),
  );
  for (const name of [
    'Start here: Yard',
    'Connect Tower west to Yard',
    'Connect Yard up to Tower',
  ]) {
    await press(page, 'Undo');
    await status(page, 'Undone: ' + name + '.');
  }
  const files = await stored(page);
  assert(files.get('Vorlan.cfg').toString() === '3\r\nTower\r\n', 'the start back');
  assert(linesOf(files, 'Tower')[8] === '' && linesOf(files, 'Yard')[9] === '', 'the exits gone');
}

// New room and Save room are steps too: undone, the room and its link go;
// made again, they come back.
async function testNewRoomAndSaveUndone(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  const before = await stored(page);
  await openMap(page);
  await chooseRoom(page, 'Shore');
  await press(page, 'New room');
  await until(page, 'New room', () => document.getElementById('studio-new').open);
  await page.type('#studio-new-name', 'Hut');
  await page.select('#studio-new-direction', '2');
  await page.click('#studio-new button[type=submit]');
  await status(page, 'Made Hut, linked east of Shore.');
  await chooseRoom(page, 'Hut');
  await fill(page, 'Description line 1', 'A small hut.');
  await page.click('#studio-form button[type=submit]');
  await status(page, 'Saved Hut.');
  assert(
    (await steps(page)).join() === 'New room Hut,Save Hut',
    'the steps: ' + (await steps(page)),
  );
  await press(page, 'Undo');
  await status(page, 'Undone: Save Hut.');
  assert(linesOf(await stored(page), 'Hut')[1] === '', 'the description undone');
  await press(page, 'Undo');
  await status(page, 'Undone: New room Hut.');
  let files = await stored(page);
  assert(
    files.size === before.size && [...before].every(([k, v]) => files.get(k).equals(v)),
    'no Hut, and Shore as it was: ' + [...files.keys()],
  );
  assert(
    await page.evaluate(() => !document.querySelector('#studio-map g.room[data-room="Hut"]')),
    'Hut gone from the map',
  );
  await press(page, 'Redo');
  await status(page, 'Made again: New room Hut.');
  await press(page, 'Redo');
  await status(page, 'Made again: Save Hut.');
  files = await stored(page);
  assert(
    linesOf(files, 'Hut')[1] === 'A small hut.' && linesOf(files, 'Shore')[7] === 'Hut',
    'back',
  );
}

// Another tab saves the room a step wrote: that step's undo is refused,
// the file named, and the other tab's room stays.
async function testUndoRefusedAfterAnotherTab(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  await chooseRoom(page, 'Shore');
  await fill(page, 'Title line', 'Shore, mine');
  await page.click('#studio-form button[type=submit]');
  await status(page, 'Saved Shore.');
  const other = await ctx.context.newPage();
  try {
    await other.goto(ctx.base + 'index.html?waitscale=0');
    await openMap(other);
    await chooseRoom(other, 'Shore');
    await fill(other, 'Item list', 'a crab');
    await other.click('#studio-form button[type=submit]');
    await status(other, 'Saved Shore.');
  } finally {
    await other.close();
  }
  const theirs = (await stored(page)).get('Shore');
  await page.bringToFront();
  await press(page, 'Undo');
  await status(page, 'Shore was changed elsewhere since (another tab, or the game)');
  assert((await stored(page)).get('Shore').equals(theirs), "the other tab's Shore stays");
  assert((await steps(page)).join() === 'Save Shore', 'the step is still there to undo');
}

async function testRefusedWhenAnotherTabChanged(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  await chooseRoom(page, 'Kitchen');
  const other = await ctx.context.newPage();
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

runCases([
  testRenameRoomAndUndo,
  testDeleteRoomAndUndo,
  testConnectAndStartHere,
  testNewRoomAndSaveUndone,
  testUndoRefusedAfterAnotherTab,
  testRefusedWhenAnotherTabChanged,
  testRefusedWhenTheGameChanged,
]);
