// The studio's world: the files as the browser keeps them (a connection of
// the studio's own to the page's IndexedDB), and the calls into the
// studio's WebAssembly module, which reads, checks, lays out and writes
// them with the game's and the map tool's code.

const STORE = 'files';
// The module's answer for a file that is no longer the one the form opened.
export const CHANGED_MEANWHILE = 116;

const same = (a, b) => {
  if (a === undefined || b === undefined) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
};

export class StudioWorld {
  constructor(hooks) {
    this.hooks = hooks;
    this.files = new Map(); // key (one character per byte) -> Uint8Array
    this.expect = new Map(); // key -> the bytes a write may replace (undefined: none)
    this.db = null;
    this.module = null;
    this.written = [];
  }

  async open() {
    this.db = await this.hooks.openDb();
    const host = {
      files: [],
      waitScale: 0,
      storeFile: (name, data) => this.store(this.hooks.bytesToKey(name), data),
      reportError: (text) => console.error(text),
    };
    await loadScript('vorlan_studio.js');
    // eslint-disable-next-line no-undef
    this.module = await createStudio({ vorlanHost: host, print: console.log, printErr: console.error });
    this.host = host;
    await this.reload();
  }

  // Every file as the store holds it now.
  reload() {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(STORE, 'readonly');
      const store = tx.objectStore(STORE);
      let keys, values;
      store.getAllKeys().onsuccess = (e) => (keys = e.target.result);
      store.getAll().onsuccess = (e) => (values = e.target.result);
      tx.oncomplete = () => {
        this.files = new Map(keys.map((k, i) => [k, values[i]]));
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    });
  }

  // One file written in one transaction, and only while it still holds the
  // bytes the form opened: another tab or the game may have written it.
  store(key, data) {
    const expected = this.expect.get(key);
    return new Promise((resolve) => {
      let tx;
      let refused = false;
      try {
        tx = this.db.transaction(STORE, 'readwrite');
        const store = tx.objectStore(STORE);
        store.get(key).onsuccess = (e) => {
          if (!same(e.target.result, expected)) {
            refused = true;
            tx.abort();
            return;
          }
          store.put(data, key);
        };
      } catch (e) {
        resolve(5);
        return;
      }
      tx.oncomplete = () => {
        this.files.set(key, data);
        this.expect.set(key, data);
        this.written.push([key, data]);
        resolve(0);
      };
      tx.onerror = tx.onabort = () =>
        resolve(refused ? CHANGED_MEANWHILE : tx.error && tx.error.name === 'QuotaExceededError' ? 101 : 5);
    });
  }

  // A call of the module over the files as they are: its answer, parsed.
  async call(name, args, extra = [], isAsync = false) {
    const m = this.module;
    this.host.files = [...this.files].map(([k, v]) => [this.hooks.keyToBytes(k), v]);
    const enc = new TextEncoder();
    m.studioArgs = args.map((a) => (a instanceof Uint8Array ? a : enc.encode(a)));
    m.studioOut = null;
    if (isAsync) await m.ccall(name, null, extra.map(() => 'number'), extra, { async: true });
    else m['_' + name](...extra);
    return JSON.parse(m.studioOut);
  }

  bytes(key) {
    return this.hooks.keyToBytes(key);
  }

  map(playerKey) {
    return this.call('studio_map', [this.bytes(playerKey || '')]);
  }

  room(key) {
    return this.call('studio_room', [this.bytes(key)]);
  }

  preview(text) {
    return this.call('studio_preview', [text]);
  }

  // Writes run against the store as it is now; the files the form opened
  // are the ones a write may replace.
  async save(key, opened, version, lines) {
    await this.reload();
    this.expect = new Map([[key, opened]]);
    return this.finish(await this.call('studio_save', [this.bytes(key), version, ...lines], [], true));
  }

  async newRoom(name, fromKey, fromOpened, direction, version) {
    await this.reload();
    this.expect = new Map(fromKey ? [[fromKey, fromOpened]] : []);
    const answer = await this.call('studio_new_room', [name, this.bytes(fromKey || ''), version], [direction], true);
    return this.finish(answer);
  }

  // The game running in this tab reads what was written as a change on disk.
  finish(answer) {
    this.expect = new Map();
    if (this.written.length) this.hooks.wrote(this.written.splice(0));
    return answer;
  }
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error('could not load ' + src));
    document.head.appendChild(s);
  });
}
