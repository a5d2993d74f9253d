// Your worlds: the list of worlds kept in this browser, each to play,
// rename, save as a .zip or delete; worlds opened from a zip or a folder
// are added to it, never put in another's place.
import * as storage from './storage.js';
import { showName } from './names.js';
import {
  worldFromZip,
  worldFromFolder,
  filesOfDroppedFolder,
  zipOfWorld,
  WorldError,
  LIMITS,
} from './zip.js';
import { showMessage, worldError, startRun, showView } from './page.js';

const $ = (id) => document.getElementById(id);
let page = null;

export const shown = showName;

const zipName = (name) =>
  (name.replace(/[^A-Za-z0-9._ -]+/g, '_').trim() || 'vorlan-world') + '.zip';

export async function exportWorld(id) {
  const w = storage.findWorld(id);
  const files = await storage.readFiles(id);
  page.download(zipOfWorld(files), zipName(w ? w.name : 'vorlan-world'), 'application/zip');
}

// A world of its own for what the player opened, then played.
async function addAndPlay(result, name) {
  const id = storage.addWorld({ name });
  try {
    await storage.replaceFiles(id, result.files);
  } catch (e) {
    await storage.deleteWorld(id);
    throw new WorldError(
      'The browser refused to keep the world (' + e.message + '). Nothing was changed.',
    );
  }
  startRun({ world: id });
}

// The player confirms what was found, where, and what was left out.
async function offer(result, name) {
  let text = 'Add the world "' + name + '" to your worlds and play it?';
  if (result.folder) text += ' It was found in its folder "' + showName(result.folder) + '".';
  if (result.skipped.length)
    text +=
      ' Left out, as files of other systems: ' +
      result.skipped.slice(0, 5).map(showName).join(', ') +
      (result.skipped.length > 5 ? ' and ' + (result.skipped.length - 5) + ' more' : '') +
      '.';
  if (!confirm(text)) return;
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
    !confirm('Start over with ' + what + '? This world stays in Your worlds until you delete it.')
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

async function rename(id) {
  const w = storage.findWorld(id);
  const name = prompt('The new name of "' + w.name + '":', w.name);
  if (name && name.trim()) storage.updateWorld(id, { name: name.trim().slice(0, 80) });
  render();
}

async function remove(id) {
  const w = storage.findWorld(id);
  if (
    !confirm(
      'Delete the world "' +
        w.name +
        '" from this browser, with its progress? Save it as a .zip first to keep it.',
    )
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

export async function render() {
  const list = storage.libraryWithOwnWorld();
  const busy = await playedElsewhere();
  const ul = $('world-list');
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
      b.onclick = fn;
      if (why) {
        b.disabled = true;
        b.title = why;
      }
      li.appendChild(b);
    };
    button('Play', () => (w.id === page.worldId ? showView('play') : startRun({ world: w.id })));
    button('Rename', () => rename(w.id));
    button('Save as .zip', () => exportWorld(w.id));
    button('Delete', () => remove(w.id), elsewhere ? 'It is open in another tab' : '');
    ul.appendChild(li);
  }
}

export function wire(p) {
  page = p;
  const folderInput = $('folder-input');
  const zipInput = $('zip-input');
  $('open-folder').onclick = () => folderInput.click();
  $('open-zip').onclick = () => zipInput.click();
  $('new-world').onclick = () => startRun({ world: storage.addWorld({ name: 'Starter world' }) });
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
