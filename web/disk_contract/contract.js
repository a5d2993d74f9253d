// Runs the Disk contract's cases (tests/support/disk_contract.cpp) over the
// browser's disk, each over a world of its own that the page's own bridge
// and storage keep, and checks after each case that what the store holds is
// what the disk read back. window.contractDone is then { cases, failures }.
import { Bridge } from '../src/bridge.js';
import * as storage from '../src/storage.js';
import { bytesToKey } from '../src/names.js';
import { CHANGED_MEANWHILE } from '../src/rules.js';

const out = document.getElementById('verdicts');
const run = Date.now().toString(36);
let worlds = 0;
let bridge = null;
const failures = [];
const cases = [];

// The least of a screen the bridge needs: the program of a contract case
// shows nothing and reads no key.
const screen = {
  keys: [],
  write() {},
  typedLine() {},
  announce() {},
  set onFirstKey(fn) {},
};

const contract = {
  async freshWorld() {
    const id = 'contract ' + run + ' ' + ++worlds;
    bridge = new Bridge(screen, id, { waitScale: 0, sound: () => false });
    return bridge.host;
  },
  async put(name, data) {
    const code = await storage.writeFile(bridge.worldId, bytesToKey(name), data, {
      writer: storage.TAB + ' another writer',
    });
    if (code) failures.push('the page could not store a file for the case: ' + code);
  },
  verdict(name, failure) {
    if (failure) {
      failures.push(name + ': ' + failure);
      out.textContent += 'FAIL ' + name + ': ' + failure + '\n';
    } else {
      cases.push(name);
      out.textContent += 'done ' + name + '\n';
    }
  },
};

const finished = new Promise((resolve) => (contract.done = resolve));
await window.createDiskContract({ contract });
await finished;
// Every write the disk made is in the store: the last world's files as
// IndexedDB holds them are those the disk lists.
const stored = await storage.readFiles(bridge.worldId);
const names = stored.map(([key]) => key).sort();
if (names.join(';') !== 'Gardens;Shore;Tower')
  failures.push('the store holds ' + JSON.stringify(names) + ' after the last case');

// The store's compare-and-write, on which the studio's saves and undos
// rely: a write with `expect` lands only while the file holds those bytes,
// and of two such writes racing from the same bytes only one lands.
async function compareAndWrite() {
  const name = 'storage_CompareAndWrite';
  const failed = (what) => failures.push(name + ': ' + what);
  const id = 'contract ' + run + ' compare';
  const bytes = (text) => new TextEncoder().encode(text);
  const read = async () => {
    const file = (await storage.readFiles(id)).find(([key]) => key === 'Tower');
    return file ? new TextDecoder().decode(file[1]) : null;
  };
  const write = (text, expect) =>
    storage.writeFile(id, 'Tower', bytes(text), {
      expect: expect === null ? null : bytes(expect),
    });
  if ((await write('first', null)) !== 0) failed('a write expecting no file over no file');
  if ((await write('second', null)) !== CHANGED_MEANWHILE)
    failed('a write expecting no file landed over one');
  if ((await write('third', 'not what it holds')) !== CHANGED_MEANWHILE)
    failed('a write expecting other bytes landed');
  if ((await read()) !== 'first') failed('a refused write changed the file');
  if ((await write('fourth', 'first')) !== 0) failed('a write expecting the bytes held');
  // Another writer lands after both read "fourth": only one of the two lands.
  const codes = await Promise.all([write('fifth a', 'fourth'), write('fifth b', 'fourth')]);
  if (codes.filter((c) => c === 0).length !== 1 || !codes.includes(CHANGED_MEANWHILE))
    failed('two writes from the same bytes answered ' + JSON.stringify(codes));
  const now = await read();
  if (now !== (codes[0] === 0 ? 'fifth a' : 'fifth b')) failed('the file holds ' + now);
  cases.push(name);
}
await compareAndWrite();

window.contractDone = { cases, failures };
