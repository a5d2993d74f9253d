// Where worlds are kept: one IndexedDB database per world (database.js),
// one record per file, and the list of worlds, the library, in
// localStorage (world_list.js). Every change of a stored world goes
// through here, under the world's lock, and is told to the other tabs
// (changes.js), so that a running game sees another's write. Each write of
// a file is journalled first (journal.js).
import { CHANGED_MEANWHILE } from './rules.js';
import { onChange, tell, tellOthers } from './changes.js';
import {
  readRecords,
  replaceRecords,
  putRecord,
  setTime,
  dropDb,
  forgetTimes,
} from './database.js';
import { journal, journalKeys, playJournal, unjournal } from './journal.js';
import { removeFromList } from './world_list.js';

export {
  listWorlds,
  takeLeftOut,
  findWorld,
  updateWorld,
  addWorld,
  libraryWithOwnWorld,
  publishedId,
} from './world_list.js';
export { onChange };

// The program's code for a file that no longer holds what the writer read.
export { CHANGED_MEANWHILE };

// This tab, told apart from the others in what it tells them.
export const TAB = 'tab ' + Date.now().toString(36) + performance.now().toString(36);

// The two steps of a write of one file: into the journal (what it was put
// as, or null), then into the database (0 or the program's error code).
// The browser tests' hook (test_hook.js) wraps them to make the store fail.
export const writeSteps = { journal, commit: putRecord };

// [[key, bytes, time]] of every file of the world (time null when unknown).
export async function readFiles(id) {
  await playJournal(id);
  return readRecords(id);
}

// The whole world in one transaction: all of it or none. files: [key,
// bytes, time] (a Map of key to bytes too); a file without a time is
// written now.
export async function replaceFiles(id, files) {
  await replaceRecords(id, files);
  tellOthers({ world: id, replaced: true });
}

// Worlds this tab deleted. Only the tab that plays a world can delete it,
// and its run may still save as the page goes: those writes go nowhere.
const deleted = new Set();

// From here on the world takes no write (a closing run's last save
// included); then its entry, its database, its journal and its times go.
export async function deleteWorld(id) {
  deleted.add(id);
  removeFromList(id);
  await dropDb(id);
  for (const k of journalKeys(id)) localStorage.removeItem(k);
  forgetTimes(id);
}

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
  // A deleted world takes nothing more: its last run's save goes nowhere.
  if (deleted.has(id)) return 0;
  const time = Date.now();
  const entry = expect === undefined ? writeSteps.journal(id, key, data, time) : null;
  if (entry && settled) settled();
  const code = await writeSteps.commit(id, key, data, expect);
  if (entry && (code === 0 || !promised())) unjournal(id, key, entry);
  if (code === 0) {
    setTime(id, key, time);
    tell({ world: id, key, data, writer });
  }
  return code;
}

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
