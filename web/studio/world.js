// The studio's world: the files of the world the page plays, read and
// written through the page's storage (each write one transaction, made only
// while the file holds what the form opened, and told to the game's disk
// before its next read), and the calls into the studio's WebAssembly
// module, which reads, checks, lays out and writes them with the game's and
// the map tool's code. The module reaches the page through the host bridge's
// DiskHost, as the game's disk does (src/bridge.js holds the contract).
import { bytesToKey, keyToBytes, showName } from '../src/names.js';
import {
  CHANGED_MEANWHILE,
  EXIT_LETTERS as EXITS,
  EXIT_WORDS as EXIT_NAMES,
} from '../src/rules.js';

/** @typedef {import('../src/bridge.js').DiskHost} DiskHost */
/** @typedef {import('../src/bridge.js').StudioModule} StudioModule */

export class StudioWorld {
  /** @param {import('./studio.js').PlayedWorld} played the world the page plays */
  constructor(played) {
    this.played = played;
    this.files = new Map(); // key (one character per byte) -> Uint8Array
    this.expect = new Map(); // key -> the bytes a write may replace (null: no file)
    this.module = null;
    this.calls = Promise.resolve();
    // The steps made, and those undone that can be made again: each
    // {name, files: Map key -> {before, after}} (null for no file).
    this.done = [];
    this.undone = [];
    this.recording = null;
  }

  async open() {
    /** @type {DiskHost} */
    const host = {
      files: [],
      changes: [],
      waitScale: 0,
      opened: () => {},
      storeFile: (name, data) => this.store(bytesToKey(name), data),
      reportError: (text) => console.warn(text),
    };
    if (!window.createStudio) await loadScript('vorlan_studio.js');
    /** @type {StudioModule} */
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
    this.files = new Map(await this.played.files());
  }

  // One file written only while it still holds the bytes the form opened:
  // another tab or the game may have written it since.
  // A file not named in expect may be replaced only while it holds what
  // the module read. data null removes the file.
  async store(key, data) {
    const expect = this.expect.has(key)
      ? this.expect.get(key)
      : this.files.has(key)
        ? this.files.get(key)
        : null;
    const code = await this.played.write(key, data, { expect });
    if (code === 0) {
      if (data === null) this.files.delete(key);
      else this.files.set(key, data);
      this.expect.set(key, data);
      if (this.recording) {
        const was = this.recording.get(key);
        this.recording.set(key, { before: was ? was.before : expect, after: data });
      }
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
    /** @type {StudioModule} */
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
  save(key, opened, version, lines) {
    return this.change(
      (a) => 'Save ' + a.saved,
      () => this.call('studio_save', [keyToBytes(key), version, ...lines], [], true),
      new Map([[key, opened]]),
    );
  }

  newRoom(name, fromKey, fromOpened, direction, version) {
    return this.change(
      (a) => 'New room ' + a.created,
      () =>
        this.call('studio_new_room', [name, keyToBytes(fromKey || ''), version], [direction], true),
      new Map(fromKey ? [[fromKey, fromOpened]] : []),
    );
  }

  rename(key, typed) {
    return this.change(
      (a) => 'Rename ' + a.renamed + ' to ' + a.to,
      async () => {
        const a = await this.call('studio_rename', [keyToBytes(key), typed], [], true);
        if (a.error) return a;
        const code = await this.store(a.remove, null);
        return code ? { error: refusal(a.remove, code, 'renamed') } : a;
      },
    );
  }

  deleteRoom(key) {
    return this.change(
      () => 'Delete room ' + showName(key),
      async () => {
        const code = await this.store(key, null);
        return code ? { error: refusal(key, code, 'deleted') } : { deleted: showName(key) };
      },
    );
  }

  connect(fromKey, direction, toKey, back) {
    return this.change(
      (a) => 'Connect ' + a.connected + ' ' + EXIT_NAMES[direction] + ' to ' + a.to,
      () =>
        this.call(
          'studio_connect',
          [keyToBytes(fromKey), keyToBytes(toKey)],
          [direction, back ? 1 : 0],
          true,
        ),
    );
  }

  setStart(key) {
    return this.change(
      (a) => 'Start here: ' + a.start,
      () => this.call('studio_start', [keyToBytes(key)], [], true),
    );
  }

  find(text) {
    return this.call('studio_find', [text]);
  }

  // One step: what fn writes is recorded for undo; a refused step's writes
  // made before the refusal are taken back.
  async change(name, fn, expect = new Map()) {
    const t0 = performance.now();
    await this.reload();
    this.expect = expect;
    this.recording = new Map();
    let answer;
    try {
      answer = await fn();
    } finally {
      this.expect = new Map();
    }
    const files = this.recording;
    this.recording = null;
    if (answer.error && !answer.created) {
      await this.put(files, 'before', 'after');
      return answer;
    }
    if (files.size) {
      this.done.push({ name: name(answer), files });
      this.undone = [];
    }
    this.lastMs = performance.now() - t0;
    return answer;
  }

  // Undo (the step's files back to before) or redo (to after), refused
  // with the file named when one no longer holds what the step left.
  async undo() {
    return this.replay(this.done, this.undone, 'before', 'after', 'undone');
  }

  async redo() {
    return this.replay(this.undone, this.done, 'after', 'before', 'made again');
  }

  async replay(from, to, want, have, how) {
    const step = from[from.length - 1];
    if (!step) return { error: 'Nothing to ' + (want === 'before' ? 'undo' : 'redo') + '.' };
    await this.reload();
    for (const [key, f] of step.files)
      if (!sameBytes(this.files.get(key) || null, f[have]))
        return {
          error:
            showName(key) +
            ' was changed elsewhere since (another tab, or the game): "' +
            step.name +
            '" was not ' +
            how +
            '.',
        };
    const error = await this.put(step.files, want, have);
    if (error) return { error: error + ' "' + step.name + '" was not ' + how + '.' };
    to.push(from.pop());
    return { step: step.name, files: [...step.files.keys()] };
  }

  // Writes each file's want over its have; on a refusal, those written go
  // back. The refusal's text, or ''.
  async put(files, want, have) {
    const written = [];
    for (const [key, f] of files) {
      this.expect = new Map([[key, f[have]]]);
      const code = await this.store(key, f[want]);
      if (code) {
        for (const k of written.reverse()) {
          this.expect = new Map([[k, files.get(k)[want]]]);
          await this.store(k, files.get(k)[have]);
        }
        this.expect = new Map();
        return refusal(key, code, 'written');
      }
      written.push(key);
    }
    this.expect = new Map();
    return '';
  }
}

function refusal(key, code, how) {
  return code === CHANGED_MEANWHILE
    ? showName(key) + ' was changed elsewhere meanwhile (another tab, or the game).'
    : showName(key) + ' could not be ' + how + ' (error ' + code + ').';
}

function sameBytes(a, b) {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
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
