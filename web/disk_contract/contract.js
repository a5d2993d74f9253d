// Runs the Disk contract's cases (tests/support/disk_contract.cpp) over the
// browser's disk, each over a world of its own that the page's own bridge
// and storage keep, and checks after each case that what the store holds is
// what the disk read back. window.contractDone is then { cases, failures }.
import { Bridge } from '../src/bridge.js';
import * as storage from '../src/storage.js';
import { bytesToKey } from '../src/names.js';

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
window.contractDone = { cases, failures };
