// A world's IndexedDB database: one record per file, the bytes alone (as
// every version of the page and the studio reads them), and beside it in
// localStorage when each file was last written.
import { CHANGED_MEANWHILE, DISK_FULL, IO_ERROR } from './rules.js';

const STORE = 'files';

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

const dbs = new Map();
export function db(id) {
  if (!dbs.has(id)) dbs.set(id, openDb(id));
  return dbs.get(id);
}

// Closes this tab's connection, if any, and deletes the database.
export async function dropDb(id) {
  const d = dbs.get(id);
  dbs.delete(id);
  if (d) (await d).close();
  await new Promise((resolve) => {
    const req = indexedDB.deleteDatabase(id);
    req.onsuccess = req.onerror = req.onblocked = () => resolve();
  });
}

// When each file was last written (ms since 1970), for the zips the page
// writes: a map of key to time in localStorage. A file written before
// times were kept has none.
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

export const forgetTimes = (id) => localStorage.removeItem(TIMES + id);

export function setTime(id, key, time) {
  const times = readTimes(id);
  times[key] = time;
  saveTimes(id, times);
}

// [[key, bytes, time]] of every record (time null when unknown).
export async function readRecords(id) {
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
export async function replaceRecords(id, files) {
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
}

const sameBytes = (a, b) => {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
};

// One file into the world's database; resolves to 0 once committed, else
// the program's error code. With expect (the bytes the writer read, null
// for no file), the check and the write are one transaction: nothing can
// come between them; with expect, data null removes the file.
export async function putRecord(id, key, data, expect) {
  const d = await db(id);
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
