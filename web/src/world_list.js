// The library, the list of worlds kept in this browser: in localStorage,
// [{id, name, published, etag, modified}], id the world's database. An
// entry the page cannot use is put aside, never lost.
import { tell, tellHere } from './changes.js';

const LIBRARY = 'vorlan worlds';
const UNREADABLE = 'vorlan worlds unreadable';
const OWN = 'vorlan'; // the database of the world kept before there was a library
let leftOut = 0;

// An entry the page can use: an object with a database name and a name.
const usable = (w) =>
  w !== null &&
  typeof w === 'object' &&
  !Array.isArray(w) &&
  typeof w.id === 'string' &&
  w.id !== '' &&
  typeof w.name === 'string' &&
  (w.published === undefined || typeof w.published === 'string');

// What the list held that the page cannot use is put aside (under
// UNREADABLE, so that nothing is lost) and counted for the page to report,
// once; the rest is kept.
function setAside(bad) {
  let kept = [];
  try {
    kept = JSON.parse(localStorage.getItem(UNREADABLE) || '[]');
  } catch {
    kept = [];
  }
  try {
    localStorage.setItem(
      UNREADABLE,
      JSON.stringify([...(Array.isArray(kept) ? kept : []), ...bad]),
    );
  } catch {
    // A full store: the entries go, and are still reported.
  }
  leftOut += bad.length;
}

export function listWorlds() {
  const text = localStorage.getItem(LIBRARY);
  if (text === null) return [];
  let list;
  try {
    list = JSON.parse(text);
  } catch {
    list = null;
  }
  if (!Array.isArray(list)) {
    setAside([text]);
    saveList([]);
    return [];
  }
  const seen = new Set();
  const good = list.filter((w) => usable(w) && !seen.has(w.id) && seen.add(w.id));
  if (good.length !== list.length) {
    setAside(list.filter((w) => !good.includes(w)));
    saveList(good);
  }
  return good;
}

// How many entries of the list were left out since the last call.
export function takeLeftOut() {
  const n = leftOut;
  leftOut = 0;
  return n;
}

function saveList(list) {
  localStorage.setItem(LIBRARY, JSON.stringify(list));
}

// Tells this tab's listeners and the other tabs that the library changed.
const libraryChanged = () => tell({ library: true });

export const findWorld = (id) => listWorlds().find((w) => w.id === id) || null;

export function updateWorld(id, changes) {
  const list = listWorlds();
  const w = list.find((x) => x.id === id);
  if (w) Object.assign(w, changes);
  saveList(list);
  libraryChanged();
}

// A database name never used before, in this tab or another: a deleted
// world's name is never given to the next, nor one name to two tabs'
// worlds made at the same moment.
function newId() {
  if (crypto.randomUUID) return 'vorlan world ' + crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return 'vorlan world ' + Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// A new world's entry, with a database name of its own.
export function addWorld(fields) {
  const list = listWorlds();
  const id = fields.id || newId();
  if (!list.some((w) => w.id === id)) list.push({ name: 'World', ...fields, id });
  saveList(list);
  libraryChanged();
  return id;
}

export function removeFromList(id) {
  saveList(listWorlds().filter((w) => w.id !== id));
  libraryChanged();
}

// The world played before there was a library keeps its database.
export function libraryWithOwnWorld() {
  if (!findWorld(OWN)) addWorld({ id: OWN, name: 'My world' });
  return listWorlds();
}

export const publishedId = (url) => 'vorlan world ' + url;

// The library is in localStorage, whose changes by another tab the browser
// tells this one even when that tab closed before its message went out.
if (typeof addEventListener === 'function')
  addEventListener('storage', (e) => {
    if (e.key === LIBRARY || e.key === null) tellHere({ library: true });
  });
