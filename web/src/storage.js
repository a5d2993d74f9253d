// Where worlds are kept: one IndexedDB database per world, one record per
// file, and the list of worlds (the library) in localStorage. Every change
// of a stored world goes through here, under the world's lock, and is told
// to the other tabs, so that a running game sees another's write.
//
// A write is also put in a journal in localStorage, synchronously, before
// its IndexedDB transaction begins, and taken out once that has committed;
// the journal is played into the database before a world is next read. A
// page closed before IndexedDB committed (the run saving as Q while the tab
// goes away) so loses nothing the program had written.

import { CHANGED_MEANWHILE, DISK_FULL, IO_ERROR } from './rules.js';

const STORE = 'files';
const LIBRARY = 'vorlan worlds';
const JOURNAL = 'vorlan journal ';
const OWN = 'vorlan'; // the database of the world kept before there was a library

// For tests only (the test hook sets them): every write refused with this
// code; writes journalled but never given to IndexedDB; writes journalled,
// then their commit refused with this code.
export const testing = { refuse: 0, dropCommits: false, failCommits: 0 };

// ---- the library: [{id, name, published, etag, modified}], id = database ----

const UNREADABLE = 'vorlan worlds unreadable';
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
function libraryChanged() {
  const change = { library: true };
  channel.postMessage(change);
  for (const fn of listeners) fn(change);
}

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

function removeFromList(id) {
  saveList(listWorlds().filter((w) => w.id !== id));
  libraryChanged();
}

// The world played before there was a library keeps its database.
export function libraryWithOwnWorld() {
  if (!findWorld(OWN)) addWorld({ id: OWN, name: 'My world' });
  return listWorlds();
}

export const publishedId = (url) => 'vorlan world ' + url;

// ---- the databases ----

function openDb(id) {
  const opened = new Promise((resolve, reject) => {
    const req = indexedDB.open(id, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    req.onsuccess = () => {
      // A delete in another tab waits for this connection: let it go.
      req.result.onversionchange = () => {
        req.result.close();
        if (dbs.get(id) === opened) dbs.delete(id);
      };
      resolve(req.result);
    };
    req.onerror = () => reject(req.error);
  });
  return opened;
}

// When each file was last written (ms since 1970), for the zips the page
// writes: a map of key to time in localStorage, beside the records, which
// stay the bytes alone (as every version of the page and the studio read
// them). A file written before times were kept has none.
const TIMES = 'vorlan times ';

function readTimes(id) {
  try {
    const times = JSON.parse(localStorage.getItem(TIMES + id) || '{}');
    return times && typeof times === 'object' ? times : {};
  } catch {
    return {};
  }
}

function saveTimes(id, times) {
  try {
    localStorage.setItem(TIMES + id, JSON.stringify(times));
  } catch {
    // A full store: the times go; the files do not.
  }
}

function setTime(id, key, time) {
  const times = readTimes(id);
  times[key] = time;
  saveTimes(id, times);
}

const dbs = new Map();
function db(id) {
  if (!dbs.has(id)) dbs.set(id, openDb(id));
  return dbs.get(id);
}

// [[key, bytes, time]] of every file of the world (time null when unknown).
export async function readFiles(id) {
  await playJournal(id);
  const d = await db(id);
  return new Promise((resolve, reject) => {
    const tx = d.transaction(STORE, 'readonly');
    const store = tx.objectStore(STORE);
    let keys, values;
    store.getAllKeys().onsuccess = (e) => (keys = e.target.result);
    store.getAll().onsuccess = (e) => (values = e.target.result);
    tx.oncomplete = () => {
      const times = readTimes(id);
      resolve(keys.map((k, i) => [k, values[i], typeof times[k] === 'number' ? times[k] : null]));
    };
    tx.onerror = () => reject(tx.error);
  });
}

// The whole world in one transaction: all of it or none. files: [key,
// bytes, time] (a Map of key to bytes too); a file without a time is
// written now.
export async function replaceFiles(id, files) {
  const now = Date.now();
  const d = await db(id);
  await new Promise((resolve, reject) => {
    const tx = d.transaction(STORE, 'readwrite');
    const store = tx.objectStore(STORE);
    store.clear();
    const times = {};
    for (const [key, data, time] of files) {
      store.put(data, key);
      times[key] = time || now;
    }
    tx.oncomplete = () => {
      saveTimes(id, times);
      resolve();
    };
    tx.onerror = tx.onabort = () => reject(tx.error || new Error('the browser refused the write'));
  });
  channel.postMessage({ world: id, replaced: true });
}

// Worlds this tab deleted. Only the tab that plays a world can delete it,
// and its run may still save as the page goes: those writes go nowhere.
const deleted = new Set();

// From here on the world takes no write (a closing run's last save
// included); then its entry, its database, its journal and its times go.
export async function deleteWorld(id) {
  deleted.add(id);
  removeFromList(id);
  const d = dbs.get(id);
  dbs.delete(id);
  if (d) (await d).close();
  await new Promise((resolve) => {
    const req = indexedDB.deleteDatabase(id);
    req.onsuccess = req.onerror = req.onblocked = () => resolve();
  });
  for (const k of journalKeys(id)) localStorage.removeItem(k);
  localStorage.removeItem(TIMES + id);
}

// ---- single files, journalled ----

const toBase64 = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

function journalKeys(id) {
  const out = [];
  for (let i = 0; i < localStorage.length; ++i) {
    const k = localStorage.key(i);
    if (k.startsWith(JOURNAL + id + '\n')) out.push(k);
  }
  return out;
}

let journalSeq = 0;

// Puts the write in the journal; returns what it was put as, or null when
// localStorage is full (the write then rests on IndexedDB alone).
function journal(id, key, data, time) {
  const entry = JSON.stringify({ seq: time + ':' + ++journalSeq, data: toBase64(data), time });
  try {
    localStorage.setItem(JOURNAL + id + '\n' + key, entry);
    return entry;
  } catch {
    return null;
  }
}

// The program's code for a file that no longer holds what the writer read.
export { CHANGED_MEANWHILE };

const sameBytes = (a, b) => {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
};

// With expect (the bytes the writer read, null for no file), the check and
// the write are one transaction: nothing can come between them.
function putInDb(d, key, data, expect) {
  return new Promise((resolve) => {
    let tx;
    let stale = false;
    try {
      tx = d.transaction(STORE, 'readwrite');
      const store = tx.objectStore(STORE);
      if (expect === undefined) store.put(data, key);
      else
        store.get(key).onsuccess = (e) => {
          if (!sameBytes(e.target.result || null, expect)) {
            stale = true;
            tx.abort();
          } else if (data === null) store.delete(key);
          else store.put(data, key);
        };
    } catch {
      resolve(IO_ERROR);
      return;
    }
    tx.oncomplete = () => resolve(0);
    tx.onerror = tx.onabort = () =>
      resolve(
        stale
          ? CHANGED_MEANWHILE
          : tx.error && tx.error.name === 'QuotaExceededError'
            ? DISK_FULL
            : IO_ERROR,
      );
  });
}

// This tab, told apart from the others in what it tells them.
export const TAB = 'tab ' + Date.now().toString(36) + performance.now().toString(36);

// Writes one file. Resolves to 0 once committed, else the program's error
// code (101 for a full store). `settled` is called as soon as the write is
// safe in the journal, for a page that is going away and cannot wait; when
// `promised()` then says the writer was told the write is done, a refused
// commit leaves the write in the journal, to be played again on the next
// read, instead of losing it. The writer (e.g. TAB + ' game') comes with
// the change told to the others. With expect, the write is made only while
// the file still holds those bytes (null: while there is no such file),
// else refused with CHANGED_MEANWHILE; such a write is awaited by its
// writer and not journalled, so that a refused one is never played in later.
// With expect, data null removes the file.
export async function writeFile(
  id,
  key,
  data,
  { settled, promised = () => false, writer = TAB, expect } = {},
) {
  if (testing.refuse) return testing.refuse;
  // A deleted world takes nothing more: its last run's save goes nowhere.
  if (deleted.has(id)) return 0;
  const time = Date.now();
  const entry = expect === undefined ? journal(id, key, data, time) : null;
  if (entry && settled) settled();
  if (testing.dropCommits) return 0;
  const code = testing.failCommits || (await putInDb(await db(id), key, data, expect));
  const journalKey = JOURNAL + id + '\n' + key;
  if (entry && localStorage.getItem(journalKey) === entry && (code === 0 || !promised()))
    localStorage.removeItem(journalKey);
  if (code === 0) {
    setTime(id, key, time);
    const change = { world: id, key, data, writer };
    channel.postMessage(change);
    for (const fn of listeners) fn(change);
  }
  return code;
}

// The journal of a world into its database, before the world is read.
async function playJournal(id) {
  const keys = journalKeys(id);
  if (keys.length === 0) return;
  const d = await db(id);
  for (const k of keys) {
    const entry = localStorage.getItem(k);
    let data, time;
    try {
      const parsed = JSON.parse(entry);
      data = fromBase64(parsed.data);
      time = typeof parsed.time === 'number' ? parsed.time : Date.now();
    } catch {
      localStorage.removeItem(k);
      continue;
    }
    if (
      (await putInDb(d, k.slice(k.indexOf('\n') + 1), data)) === 0 &&
      localStorage.getItem(k) === entry
    ) {
      setTime(id, k.slice(k.indexOf('\n') + 1), time);
      localStorage.removeItem(k);
    }
  }
}

// ---- other tabs and views ----

const channel = 'BroadcastChannel' in self ? new BroadcastChannel('vorlan') : { postMessage() {} };
const listeners = new Set();

// fn({world, key, data, writer} | {world, replaced} | {library}) for every
// change committed by another tab, and for writeFile's in this one.
export function onChange(fn) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}
channel.onmessage = (e) => {
  for (const fn of listeners) fn(e.data);
};
// The library is in localStorage, whose changes by another tab the browser
// tells this one even when that tab closed before its message went out.
if (typeof addEventListener === 'function')
  addEventListener('storage', (e) => {
    if (e.key === LIBRARY || e.key === null) for (const fn of listeners) fn({ library: true });
  });

// ---- locks: one tab plays a world, and nothing replaces or deletes it then ----

// The lock a tab holds while it plays a world.
export const lockName = (id) => 'vorlan play ' + id;
const held = new Set();

// Resolves once this tab holds the world's lock, for as long as the page
// lives; calls waiting() first when another tab holds it.
export function holdWorld(id, waiting) {
  if (!navigator.locks) return Promise.resolve();
  return new Promise((resolve) => {
    const hold = () => {
      held.add(id);
      resolve();
      return new Promise(() => {});
    };
    navigator.locks.request(lockName(id), { ifAvailable: true }, (lock) => {
      if (lock) return hold();
      waiting();
      navigator.locks.request(lockName(id), hold);
      return undefined;
    });
  });
}

// Runs fn (a change of the whole world: an update, a delete) under the
// world's lock: at once when this tab holds it; refused (false) when
// another tab plays the world.
export async function withWorld(id, fn) {
  if (held.has(id) || !navigator.locks) {
    await fn();
    return true;
  }
  let ran = false;
  await navigator.locks.request(lockName(id), { ifAvailable: true }, async (lock) => {
    if (!lock) return;
    await fn();
    ran = true;
  });
  return ran;
}

export const holds = (id) => held.has(id);
