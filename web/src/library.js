// Your worlds: the list of worlds kept in this browser, each to play,
// rename, save as a .zip or delete; worlds opened from a zip or a folder
// are added to it, never put in another's place.
import * as storage from './storage.js';
import { showName, keyToBytes, unicodeToKey } from './names.js';
import { roomNameProblem, folderName } from './world_names.js';
import { ask, confirmAction } from './dialog.js';
import { ROOM_LINES, SETTINGS_FILE } from './rules.js';
import {
  worldFromZip,
  worldFromFolder,
  filesOfDroppedFolder,
  zipOfWorld,
  WorldError,
  LIMITS,
} from './zip.js';
import {
  addView,
  showMessage,
  worldError,
  startRun,
  showView,
  reportLeftOut,
  page,
} from './page.js';

const $ = (id) => document.getElementById(id);

const zipName = (name) =>
  (name.replace(/[^A-Za-z0-9._ -]+/g, '_').trim() || 'vorlan-world') + '.zip';

// The world as a zip of one folder named after it, each file with the time
// it was last written.
export async function exportWorld(id) {
  const w = storage.findWorld(id);
  const name = w ? w.name : 'Vorlan world';
  const files = await storage.readFiles(id);
  page.download(
    zipOfWorld(files, { folder: folderName(name), times: true }),
    zipName(name),
    'application/zip',
  );
}

// A world of its own for what the player opened, then played.
async function addAndPlay(result, name) {
  const id = storage.addWorld({ name });
  try {
    await storage.replaceFiles(
      id,
      [...result.files].map(([key, data]) => [key, data, result.times && result.times.get(key)]),
    );
  } catch (e) {
    await storage.deleteWorld(id);
    throw new WorldError(
      'The browser refused to keep the world (' + e.message + '). Nothing was changed.',
    );
  }
  startRun({ world: id });
}

// The player confirms what was found, where, and what was left out. A zip
// or a folder that holds nothing but the world's folder (as the page's own
// zips do) names the world after that folder.
async function offer(result, given) {
  const name = result.alone ? showName(result.folder) : given;
  let text = 'Add the world "' + name + '" to your worlds and play it?';
  if (result.folder) text += ' It was found in its folder "' + showName(result.folder) + '".';
  if (result.skipped.length)
    text +=
      ' Left out, as files of other systems: ' +
      result.skipped.slice(0, 5).map(showName).join(', ') +
      (result.skipped.length > 5 ? ' and ' + (result.skipped.length - 5) + ' more' : '') +
      '.';
  if (!(await confirmAction({ title: 'Add world', text, action: 'Add and play' }))) return;
  await addAndPlay(result, name);
}

async function openZipFile(file) {
  try {
    if (file.size > LIMITS.zipBytes)
      throw new WorldError(
        'This zip file is larger than ' +
          LIMITS.zipBytes / (1 << 20) +
          ' MiB. Nothing was changed.',
      );
    const result = await worldFromZip(new Uint8Array(await file.arrayBuffer()));
    showMessage('');
    await offer(result, file.name.replace(/\.zip$/i, ''));
  } catch (e) {
    showMessage(worldError(e, 'world'));
  }
}

async function openFolder(files, name) {
  try {
    const result = await worldFromFolder(files);
    showMessage('');
    await offer(result, name);
  } catch (e) {
    showMessage(worldError(e, 'folder'));
  }
}

export async function startOver(id) {
  const w = storage.findWorld(id);
  const what = w && w.published ? 'the published world as it is now' : 'a fresh starter world';
  if (
    !(await confirmAction({
      title: 'Start over',
      text: 'Start over with ' + what + '? This world stays in Your worlds until you delete it.',
      action: 'Start over',
    }))
  )
    return;
  const fresh = storage.addWorld({ name: (w ? w.name : 'World') + ' (new start)' });
  if (w && w.published) {
    try {
      const reply = await fetch(w.published, { cache: 'no-store' });
      if (!reply.ok) throw new WorldError('The world could not be fetched (' + reply.status + ').');
      await storage.replaceFiles(
        fresh,
        (await worldFromZip(new Uint8Array(await reply.arrayBuffer()))).files,
      );
    } catch (e) {
      await storage.deleteWorld(fresh);
      showMessage(worldError(e, 'world'));
      return;
    }
  }
  startRun({ world: fresh }); // an empty world: the program writes the starter world
}

const LONGEST_WORLD_NAME = 80; // the page's own rule, for the list and the heading
const worldNameProblem = (typed) =>
  typed.trim() === ''
    ? 'A world needs a name.'
    : typed.trim().length > LONGEST_WORLD_NAME
      ? "A world's name has at most " + LONGEST_WORLD_NAME + ' characters.'
      : '';

// A new name shows at once here, in the page's heading and in its title
// (the page listens to the library's changes).
async function rename(id) {
  const w = storage.findWorld(id);
  if (!w) return;
  const answer = await ask({
    title: 'Rename world',
    text: 'The new name of "' + w.name + '":',
    fields: [{ name: 'name', label: 'New name', value: w.name, check: worldNameProblem }],
    actions: [{ label: 'Rename', value: 'rename' }],
  });
  if (!answer) return;
  storage.updateWorld(id, { name: answer.values.name.trim() });
  render();
}

async function remove(id) {
  const w = storage.findWorld(id);
  if (!w) return;
  if (
    !(await confirmAction({
      title: 'Delete world',
      text:
        'Delete the world "' +
        w.name +
        '" from this browser, with its progress? Save it as a .zip first to keep it.',
      action: 'Delete',
    }))
  )
    return;
  const done = await storage.withWorld(id, () => storage.deleteWorld(id));
  if (!done)
    showMessage(
      'The world "' +
        w.name +
        '" is open in another tab. Close that tab first. Nothing was changed.',
    );
  else if (id === page.worldId) startRun({ world: storage.libraryWithOwnWorld()[0].id });
  render();
}

// Worlds another tab plays, as far as the browser tells.
async function playedElsewhere() {
  if (!navigator.locks || !navigator.locks.query) return new Set();
  const { held } = await navigator.locks.query();
  return new Set(held.map((l) => l.name));
}

// A room file of twelve lines, each ended by CR LF, as the game writes one.
const roomFile = (lines) => keyToBytes(lines.map((l) => l + '\r\n').join(''));

// A world with one room and its settings (the run counter, the start in
// that room), without the starter world's rooms.
async function newEmptyWorld() {
  const answer = await ask({
    title: 'New empty world',
    text: 'A world with one room, where play starts. Add the others as you go.',
    fields: [
      { name: 'world', label: 'World name', value: 'New world', check: worldNameProblem },
      {
        name: 'room',
        label: 'First room',
        value: '',
        check: (typed) => roomNameProblem(typed) || '',
      },
    ],
    actions: [{ label: 'Make the world', value: 'make' }],
  });
  if (!answer) return;
  const room = unicodeToKey(answer.values.room).replace(/ +$/, '');
  const id = storage.addWorld({ name: answer.values.world.trim() });
  try {
    await storage.replaceFiles(id, [
      [SETTINGS_FILE, keyToBytes('1\r\n' + room + '\r\n')],
      [room, roomFile([room, ...Array(ROOM_LINES - 1).fill('')])],
    ]);
  } catch (e) {
    await storage.deleteWorld(id);
    showMessage('The browser refused to keep the world (' + e.message + '). Nothing was changed.');
    return;
  }
  startRun({ world: id });
}

export async function render() {
  const list = storage.libraryWithOwnWorld();
  reportLeftOut();
  const busy = await playedElsewhere();
  const ul = $('world-list');
  // The control that had the focus keeps it in the new list.
  const had = ul.contains(document.activeElement) ? document.activeElement.dataset : null;
  const focus = had ? [had.world, had.action] : null;
  ul.replaceChildren();
  for (const w of list) {
    const li = document.createElement('li');
    const here = w.id === page.worldId && storage.holds(w.id);
    const elsewhere = !storage.holds(w.id) && busy.has(storage.lockName(w.id));
    const title = document.createElement('span');
    title.className = 'world-title';
    title.textContent =
      w.name + (here ? ' (playing here)' : elsewhere ? ' (open in another tab)' : '');
    li.appendChild(title);
    const button = (label, fn, why) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.setAttribute('aria-label', label + ' ' + w.name);
      b.dataset.world = w.id;
      b.dataset.action = label;
      b.onclick = fn;
      if (why) {
        b.disabled = true;
        b.title = why;
      }
      li.appendChild(b);
      if (focus && focus[0] === w.id && focus[1] === label) b.focus();
    };
    button('Play', () => (w.id === page.worldId ? showView('play') : startRun({ world: w.id })));
    button('Rename', () => rename(w.id));
    button('Save as .zip', () => exportWorld(w.id));
    button('Delete', () => remove(w.id), elsewhere ? 'It is open in another tab' : '');
    ul.appendChild(li);
  }
}

// The view Your worlds, and the Play view's Save as .zip and Start over.
export function wire() {
  addView('library', 'Your worlds', $('view-library'), () => render());
  $('save-zip').onclick = () => exportWorld(page.worldId);
  $('start-over').onclick = () => startOver(page.worldId);
  const folderInput = $('folder-input');
  const zipInput = $('zip-input');
  $('open-folder').onclick = () => folderInput.click();
  $('open-zip').onclick = () => zipInput.click();
  $('new-world').onclick = () => startRun({ world: storage.addWorld({ name: 'Starter world' }) });
  $('new-empty-world').onclick = () => newEmptyWorld();
  folderInput.onchange = () => {
    const list = [...folderInput.files];
    folderInput.value = '';
    if (list.length === 0) return;
    const top = list[0].webkitRelativePath.split('/')[0] || 'folder';
    const files = list.map((f) => ({
      path: (f.webkitRelativePath || f.name).split('/').slice(1).join('/') || f.name,
      size: f.size,
      file: f,
    }));
    openFolder(files, top);
  };
  zipInput.onchange = () => {
    const file = zipInput.files[0];
    zipInput.value = '';
    if (file) openZipFile(file);
  };
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    const item = e.dataTransfer.items && e.dataTransfer.items[0];
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) {
      try {
        await openFolder(await filesOfDroppedFolder(entry), entry.name);
      } catch (err) {
        showMessage(worldError(err, 'folder'));
      }
      return;
    }
    const file = e.dataTransfer.files[0];
    if (!file) return;
    if (/\.zip$/i.test(file.name) || file.type === 'application/zip') openZipFile(file);
    else
      showMessage(
        'Only a .zip file or a folder can be dropped here ("' +
          file.name +
          '" is neither). Nothing was changed.',
      );
  });
  storage.onChange((c) => c.library && !$('view-library').hidden && render());
}
