// The studio's world: the files of the world the page plays, read and
// written through the page's storage (each write one transaction, made only
// while the file holds what the form opened, and told to the game's disk
// before its next read), and the calls into the studio's WebAssembly
// module, which reads, checks, lays out and writes them with the game's and
// the map tool's code.
import { world as played } from '../src/page.js';
import { bytesToKey, keyToBytes } from '../src/names.js';

const EXITS = ['N', 'S', 'E', 'W', 'U', 'D'];

export class StudioWorld {
  constructor() {
    this.files = new Map(); // key (one character per byte) -> Uint8Array
    this.expect = new Map(); // key -> the bytes a write may replace (null: no file)
    this.module = null;
    this.calls = Promise.resolve();
  }

  async open() {
    const host = {
      files: [],
      changes: [],
      waitScale: 0,
      opened: () => {},
      storeFile: (name, data) => this.store(bytesToKey(name), data),
      reportError: (text) => console.warn(text),
    };
    await loadScript('vorlan_studio.js');
    this.module = await window.createStudio({
      vorlanHost: host,
      print: console.log,
      printErr: console.warn,
    });
    this.host = host;
    await this.reload();
  }

  // Every file as the store holds it now.
  async reload() {
    this.files = new Map(await played.files());
  }

  // One file written only while it still holds the bytes the form opened:
  // another tab or the game may have written it since.
  async store(key, data) {
    const expect = this.expect.has(key) ? this.expect.get(key) : null;
    const code = await played.write(key, data, { expect });
    if (code === 0) {
      this.files.set(key, data);
      this.expect.set(key, data);
    }
    return code;
  }

  // A call of the module over the files as they are: its answer, parsed.
  // One at a time: a call waiting on a write must not be entered again.
  call(...how) {
    const next = this.calls.then(() => this.run(...how));
    this.calls = next.catch(() => {});
    return next;
  }

  async run(name, args, extra = [], isAsync = false) {
    const m = this.module;
    this.host.files = [...this.files].map(([k, v]) => [keyToBytes(k), v]);
    const enc = new TextEncoder();
    m.studioArgs = args.map((a) => (a instanceof Uint8Array ? a : enc.encode(a)));
    m.studioOut = null;
    if (isAsync)
      await m.ccall(
        name,
        null,
        extra.map(() => 'number'),
        extra,
        { async: true },
      );
    else m['_' + name](...extra);
    return JSON.parse(m.studioOut);
  }

  // The map tool's map (docs/vorlan-map.schema.json), with what the page
  // needs beside it: each room's key, the player's room, and each room's
  // ways out (an exit's two-way edge is a way out of both its rooms).
  async map(playerKey) {
    const { keys, player, map } = await this.call('studio_map', [keyToBytes(playerKey || '')]);
    const nodes = map.rooms.map((n) => ({
      id: n.id,
      file: n.file,
      name: n.file,
      key: keys[n.id],
      title: n.title || '',
      x: n.x,
      y: n.y,
      start: n.start,
      player: n.id === player,
      unreached: !n.reached,
      missing: n.missing,
      ways: [],
    }));
    for (const e of map.edges) {
      const from = nodes[e.from];
      const to = nodes[e.to];
      const command = e.exit === null ? e.label.join(' ') : null;
      from.ways.push({
        exit: EXITS.indexOf(e.exit),
        command,
        to: to.missing ? null : to.file,
        name: to.file,
      });
      if (e.back !== null && e.exit !== null && e.to !== e.from)
        to.ways.push({
          exit: EXITS.indexOf(e.back),
          command: null,
          to: from.file,
          name: from.file,
        });
    }
    for (const n of nodes) n.ways.sort((a, b) => (a.exit < 0) - (b.exit < 0) || a.exit - b.exit);
    return {
      rooms: nodes.filter((n) => !n.missing),
      missing: nodes.filter((n) => n.missing),
      nodes,
      edges: map.edges,
      findings: map.findings,
      width: map.width,
      height: map.height,
    };
  }

  room(key) {
    return this.call('studio_room', [keyToBytes(key)]);
  }

  preview(text) {
    return this.call('studio_preview', [text]);
  }

  // Writes run against the store as it is now; the files the form opened
  // are the ones a write may replace.
  async save(key, opened, version, lines) {
    await this.reload();
    this.expect = new Map([[key, opened]]);
    return this.finish(
      await this.call('studio_save', [keyToBytes(key), version, ...lines], [], true),
    );
  }

  async newRoom(name, fromKey, fromOpened, direction, version) {
    await this.reload();
    this.expect = new Map(fromKey ? [[fromKey, fromOpened]] : []);
    const answer = await this.call(
      'studio_new_room',
      [name, keyToBytes(fromKey || ''), version],
      [direction],
      true,
    );
    return this.finish(answer);
  }

  finish(answer) {
    this.expect = new Map();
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
