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

export function listWorlds() {
  let list = [];
  try {
    list = JSON.parse(localStorage.getItem(LIBRARY) || '[]');
  } catch {
    list = [];
  }
  return Array.isArray(list) ? list : [];
}

function saveList(list) {
  localStorage.setItem(LIBRARY, JSON.stringify(list));
}

export const findWorld = (id) => listWorlds().find((w) => w.id === id) || null;

export function updateWorld(id, changes) {
  const list = listWorlds();
  const w = list.find((x) => x.id === id);
  if (w) Object.assign(w, changes);
  saveList(list);
  channel.postMessage({ library: true });
}

// A new world's entry, with a database name of its own.
export function addWorld(fields) {
  const list = listWorlds();
  let id = fields.id;
  if (!id) {
    let n = list.length + 1;
    while (list.some((w) => w.id === 'vorlan world #' + n)) ++n;
    id = 'vorlan world #' + n;
  }
  if (!list.some((w) => w.id === id)) list.push({ name: 'World', ...fields, id });
  saveList(list);
  channel.postMessage({ library: true });
  return id;
}

function removeFromList(id) {
  saveList(listWorlds().filter((w) => w.id !== id));
  channel.postMessage({ library: true });
}

// The world played before there was a library keeps its database.
export function libraryWithOwnWorld() {
  if (!findWorld(OWN)) addWorld({ id: OWN, name: 'My world' });
  return listWorlds();
}

export const publishedId = (url) => 'vorlan world ' + url;

// ---- the databases ----

function openDb(id) {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(id, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

const dbs = new Map();
function db(id) {
  if (!dbs.has(id)) dbs.set(id, openDb(id));
  return dbs.get(id);
}

// [[key, bytes]] of every file of the world.
export async function readFiles(id) {
  await playJournal(id);
  const d = await db(id);
  return new Promise((resolve, reject) => {
    const tx = d.transaction(STORE, 'readonly');
    const store = tx.objectStore(STORE);
    let keys, values;
    store.getAllKeys().onsuccess = (e) => (keys = e.target.result);
    store.getAll().onsuccess = (e) => (values = e.target.result);
    tx.oncomplete = () => resolve(keys.map((k, i) => [k, values[i]]));
    tx.onerror = () => reject(tx.error);
  });
}

// The whole world in one transaction: all of it or none.
export async function replaceFiles(id, files) {
  const d = await db(id);
  await new Promise((resolve, reject) => {
    const tx = d.transaction(STORE, 'readwrite');
    const store = tx.objectStore(STORE);
    store.clear();
    for (const [key, data] of files) store.put(data, key);
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => reject(tx.error || new Error('the browser refused the write'));
  });
  channel.postMessage({ world: id, replaced: true });
}

export async function deleteWorld(id) {
  const d = dbs.get(id);
  dbs.delete(id);
  if (d) (await d).close();
  await new Promise((resolve) => {
    const req = indexedDB.deleteDatabase(id);
    req.onsuccess = req.onerror = req.onblocked = () => resolve();
  });
  for (const k of journalKeys(id)) localStorage.removeItem(k);
  removeFromList(id);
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
function journal(id, key, data) {
  const entry = JSON.stringify({ seq: Date.now() + ':' + ++journalSeq, data: toBase64(data) });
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
  const entry = expect === undefined ? journal(id, key, data) : null;
  if (entry && settled) settled();
  if (testing.dropCommits) return 0;
  const code = testing.failCommits || (await putInDb(await db(id), key, data, expect));
  const journalKey = JOURNAL + id + '\n' + key;
  if (entry && localStorage.getItem(journalKey) === entry && (code === 0 || !promised()))
    localStorage.removeItem(journalKey);
  if (code === 0) {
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
    let data;
    try {
      data = fromBase64(JSON.parse(entry).data);
    } catch {
      localStorage.removeItem(k);
      continue;
    }
    if (
      (await putInDb(d, k.slice(k.indexOf('\n') + 1), data)) === 0 &&
      localStorage.getItem(k) === entry
    )
      localStorage.removeItem(k);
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
