// The write journal: each write of a file goes into localStorage,
// synchronously, before its IndexedDB transaction begins, and is taken out
// once that has committed; the journal is played into the database before
// a world is next read. A page closed before IndexedDB committed (the run
// saving as Q while the tab goes away) so loses nothing the program wrote.
import { putRecord, setTime } from './database.js';

const JOURNAL = 'vorlan journal ';

const toBase64 = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

export const journalKey = (id, key) => JOURNAL + id + '\n' + key;

export function journalKeys(id) {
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
export function journal(id, key, data, time) {
  const entry = JSON.stringify({ seq: time + ':' + ++journalSeq, data: toBase64(data), time });
  try {
    localStorage.setItem(journalKey(id, key), entry);
    return entry;
  } catch {
    return null;
  }
}

// Takes the entry out, unless a later write of the file has replaced it.
export function unjournal(id, key, entry) {
  if (localStorage.getItem(journalKey(id, key)) === entry)
    localStorage.removeItem(journalKey(id, key));
}

// The journal of a world into its database, before the world is read.
export async function playJournal(id) {
  for (const k of journalKeys(id)) {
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
    const key = k.slice(k.indexOf('\n') + 1);
    if ((await putRecord(id, key, data)) === 0 && localStorage.getItem(k) === entry) {
      setTime(id, key, time);
      localStorage.removeItem(k);
    }
  }
}
