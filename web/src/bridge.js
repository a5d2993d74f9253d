// The program's side of the page: Module.vorlanHost, through which the
// WebAssembly builds reach the page: the game's (vorlan_core.js) the
// terminal, the keys, the sound and the world's files; the studio's
// (vorlan_studio.js, web/studio/world.js) the world's files alone. The
// program waits on the page through Asyncify: while it waits, nothing here
// calls into it; what the page wants it to know (another tab's write, the
// page going away) is queued here and read by the program when it next asks.
// The typedefs below are the contract both sides keep: the C++ side's
// EM_JS functions (web/host/, web/main_web.cpp) call nothing else.
import { bytesToKey, isOwnFile } from './names.js';
import { writeFile, onChange, TAB } from './storage.js';

/**
 * A file as the host hands it over: its name as code page 437 bytes, and
 * its bytes (null: the file is gone).
 *
 * @typedef {[Uint8Array, Uint8Array | null]} HostFile
 */

/**
 * What the browser's disk (web/host/browser_disk.cpp) calls: every build's.
 *
 * @typedef {object} DiskHost
 * @property {Array<[Uint8Array, Uint8Array]>} files the world's files when the program starts; the disk takes them once and empties the list
 * @property {HostFile[]} changes the files others committed since, oldest first; the disk takes them before each read
 * @property {(name: Uint8Array, data: Uint8Array) => Promise<number>} storeFile writes a file: 0 once it is stored, else the program's error code (101 a full store, 116 changed meanwhile)
 * @property {(name: Uint8Array) => void} opened the file the program opened for reading
 * @property {(text: string) => void} reportError a text the program reports
 * @property {number} waitScale how much of each timed wait to wait (1 the program's own timing, 0 none)
 */

/**
 * What the game's console (web/host/browser_console.cpp) and its main
 * (web/main_web.cpp) call besides.
 *
 * @typedef {object} ConsoleHost
 * @property {(text: string, said: string) => void} write the screen's text, and the program's own words in it
 * @property {(line: string) => void} typedLine a line the player entered
 * @property {() => boolean} keyWaiting whether a key waits, or a key skipped the waits
 * @property {(cap: number) => Uint8Array} takeKeys up to cap of the queued key bytes, taken
 * @property {(ms: number) => Promise<void>} waitKey resolves when a key is queued, or after ms when ms is not negative
 * @property {(what: number) => void} reading the program reads: 1 a line, 2 a key
 * @property {(hz: number) => void} toneStart
 * @property {() => void} toneStop
 * @property {() => boolean} inputEnded whether the page ended the input (the page goes)
 * @property {() => Promise<void>} waitForInput resolves when the input is back
 * @property {(code: number) => void} runEnded the run ended with this exit code
 * @property {string} params the next run's command line, one character per byte; the program empties it
 */

/**
 * Module.vorlanHost of the game.
 *
 * @typedef {DiskHost & ConsoleHost} VorlanHost
 */

/**
 * The studio's module (web/studio/studio_main.cpp) beside its DiskHost:
 * the page puts a call's arguments in studioArgs, the call puts its answer,
 * one JSON text, in studioOut.
 *
 * @typedef {object} StudioModule
 * @property {DiskHost} vorlanHost
 * @property {Uint8Array[]} studioArgs
 * @property {string | null} studioOut
 * @property {(name: string, returns: null, types: string[], args: number[], how: {async: boolean}) => Promise<void>} ccall
 */

// What the program is given (Module.vorlanHost); `files` and `changes` hold
// [name bytes, data].
function hostOf(self, waitScale) {
  const { screen, stats } = self;
  const keys = screen.keys;
  /** @type {VorlanHost} */
  const host = {
    files: [],
    changes: [],
    params: '',
    waitScale: waitScale >= 0 ? waitScale : 1,
    write: (text, said) => screen.write(text, said),
    typedLine(line) {
      screen.typedLine(line);
      self.tell('line', line);
    },
    keyWaiting: () => keys.length > 0 || self.skipping,
    takeKeys(cap) {
      const n = Math.min(cap, keys.length);
      const out = Uint8Array.from(keys.slice(0, n));
      keys.splice(0, n);
      self.tell('keys', out);
      return out;
    },
    waitKey: (ms) => self.waitKey(ms),
    reading(what) {
      if (what === 1) {
        ++stats.lineReads;
        if (stats.firstPromptMs === null) stats.firstPromptMs = performance.now();
      } else {
        ++stats.keyReads;
      }
      self.skipping = false;
      self.tell('read', what);
      screen.look(what === 1 ? 'line' : 'key');
      self.onRoom(self.room);
    },
    toneStart: (hz) => self.toneStart(hz),
    toneStop: () => self.toneStop(),
    storeFile: (name, data) => self.store(bytesToKey(name), data),
    opened(name) {
      const key = bytesToKey(name);
      if (isOwnFile(key)) return;
      self.room = key;
      self.tell('room', key);
    },
    inputEnded: () => self.ended,
    waitForInput: () => (self.ended ? new Promise((r) => (self.inputBack = r)) : Promise.resolve()),
    reportError: (text) => console.warn(text),
    runEnded(code) {
      stats.runEnds.push(code);
      self.tell('end', code);
    },
  };
  return host;
}

export class Bridge {
  constructor(screen, worldId, { waitScale, sound }) {
    this.screen = screen;
    this.worldId = worldId;
    this.sound = sound; // () => whether to play tunes
    this.writer = TAB + ' game';
    this.ended = false; // the page ended the input
    this.inputBack = null;
    this.closing = false; // the page replaces the world: no more writes
    this.journalled = new Set(); // writes safe in the journal, not yet committed
    this.room = null; // the last room file read
    // Listeners of the run's input, each called as fn(kind, value): 'read'
    // (1 a line, 2 a key) as the program begins a read, 'keys' (the bytes it
    // takes from the queue), 'line' (the line read, text), 'room' (a room
    // file opened, its key), 'end' (the run's exit code). The Tests panel
    // records a run through them.
    this.inputListeners = [];
    this.onRoom = () => {};
    this.timedWait = false; // a tune or a pause holds the program
    this.skipping = false; // a key skips the waits until the program next reads
    this.audio = null;
    this.oscillator = null;
    this.stats = {
      lineReads: 0,
      keyReads: 0,
      blocked: false, // the program waits for a key and nothing else
      timedWaits: 0,
      tones: [],
      runEnds: [],
      firstPromptMs: null,
    };
    this.host = hostOf(this, waitScale);
    screen.onFirstKey = () => this.startAudio();
    // Another tab's or view's committed write reaches the program's disk.
    onChange((c) => {
      if (c.world !== this.worldId || c.writer === this.writer || !c.key) return;
      this.host.changes.push([Uint8Array.from(c.key, (ch) => ch.charCodeAt(0)), c.data]);
    });
  }

  tell(kind, value) {
    for (const fn of [...this.inputListeners]) fn(kind, value);
  }

  waitKey(ms) {
    const keys = this.screen.keys;
    if (keys.length || this.ended) return Promise.resolve();
    if (this.skipping && ms >= 0) return Promise.resolve();
    if (ms >= 0) this.screen.look('timed'); // a dark room's words, one by one
    return new Promise((resolve) => {
      let timer = null;
      const done = () => {
        if (timer !== null) clearTimeout(timer);
        this.screen.keyWaiter = null;
        this.stats.blocked = false;
        this.timedWait = false;
        resolve();
      };
      this.timedWait = ms >= 0;
      this.screen.keyWaiter = done;
      if (ms >= 0) {
        ++this.stats.timedWaits;
        timer = setTimeout(done, ms);
      } else {
        this.stats.blocked = true;
      }
    });
  }

  // A key typed where it is no input (the text view's field): the tune or
  // the pause ends, and those after it until the program next reads, as a
  // key queued for the program does on the screen.
  skipWaits() {
    if (!this.timedWait) return;
    this.skipping = true;
    this.screen.keyWaiter();
  }

  // Resolves once the file is committed; never while the page replaces the
  // world, so that the old run writes nothing into the new one. While the
  // page goes away, once the file is in the journal: the run's saving must
  // not wait for IndexedDB, which may never commit.
  store(key, data) {
    if (this.closing) return new Promise(() => {});
    return new Promise((resolve) => {
      let promised = false;
      const early = () => {
        promised = true;
        resolve(0);
      };
      writeFile(this.worldId, key, data, {
        writer: this.writer,
        settled: () => (this.ended ? early() : this.journalled.add(early)),
        promised: () => promised,
      }).then((code) => {
        this.journalled.delete(early);
        resolve(code);
      });
    });
  }

  // The page is closed, reloaded, left or hidden: the input ends, as at the
  // end of a terminal's input, and the program saves as Q does.
  endInput() {
    if (this.ended) return;
    this.ended = true;
    for (const early of this.journalled) early();
    this.journalled.clear();
    if (this.screen.keyWaiter) this.screen.keyWaiter();
  }

  resumeInput() {
    if (!this.ended) return;
    this.ended = false;
    const back = this.inputBack;
    this.inputBack = null;
    if (back) back();
  }

  startAudio() {
    // A browser starts sound only after a user's gesture: the first key.
    if (this.audio || !window.AudioContext) return;
    try {
      this.audio = new AudioContext();
    } catch {
      this.audio = null;
    }
  }

  toneStart(hz) {
    this.stats.tones.push(hz);
    if (!this.audio || !this.sound()) return;
    this.audio.resume().catch(() => {});
    const gain = this.audio.createGain();
    gain.gain.value = 0.05;
    this.oscillator = this.audio.createOscillator();
    this.oscillator.type = 'square';
    this.oscillator.frequency.value = hz;
    this.oscillator.connect(gain).connect(this.audio.destination);
    this.oscillator.start();
  }

  toneStop() {
    if (!this.oscillator) return;
    this.oscillator.stop();
    this.oscillator.disconnect();
    this.oscillator = null;
  }

  settled() {
    return this.stats.blocked && this.screen.keys.length === 0 && this.screen.pendingWrites === 0;
  }
}
