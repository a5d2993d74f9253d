// "Record": a run of the Play view as a walkthrough, from what the page's
// bridge tells (Bridge.inputListeners): each read the program begins, the
// keys it takes from the queue, each line it reads and each room file it
// opens. The keys are followed as the program's console takes them (it
// reads ahead in the queue), so that a key wait gets the very key it took.
//
// The walkthrough starts with "start ROOM", the room the run began in: the
// run itself moves the world's saved position on (Q saves it), so a
// walkthrough that started "where the world was saved" would start
// elsewhere the next time. A room is checked ("@ROOM") after each input
// whose turn ends at the game's prompt with the room it loaded then; in the
// middle of a turn (a key wait, a dialogue's answer) the game may have set
// out for another room it has not loaded yet, so no room is claimed there.
// A run that ends adds its exit code ("=N").

import { CP437 } from '../src/cp437.js';
import { ROOM_NAME_LENGTH } from '../src/rules.js';

const ENTER = [13, 10];

// A name as the walkthrough file writes it (UTF-8 of its code page 437
// characters), trailing spaces dropped as the game drops them.
const nameText = (key) =>
  Array.from(key.replace(/ +$/, ''), (ch) => {
    const b = ch.charCodeAt(0);
    return b < 0x80 ? ch : CP437[b];
  }).join('');

// The length of the key press at the start of bytes, as the console reads
// one: a byte, an escape sequence (ESC [ up to its final byte, ESC O and
// one more), or a character's UTF-8 bytes.
function pressLength(bytes) {
  const c = bytes[0];
  let n = 1;
  if (c === 0x1b && (bytes[1] === 0x5b || bytes[1] === 0x4f)) {
    n = 2;
    while (n < bytes.length) {
      const b = bytes[n++];
      if (bytes[1] === 0x4f || b < 0x20 || b >= 0x40) break;
    }
  } else if (c >= 0xc0) {
    const need = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
    while (n <= need && n < bytes.length && (bytes[n] & 0xc0) === 0x80) ++n;
  }
  return n;
}

// A key as a walkthrough types it: its first character; Enter as nothing
// (a bare ">"). An escape sequence is the Escape key the game reads.
function keyText(press) {
  if (ENTER.includes(press[0])) return '';
  if (press[0] >= 0xc0) return new TextDecoder().decode(Uint8Array.from(press));
  return String.fromCharCode(press[0]);
}

export class Recorder {
  constructor() {
    // steps[0] is the start; then one step per input. `opened` is the last
    // room file opened in the step, `closed` true once the next read began.
    this.steps = [{ input: null, opened: null, room: null, closed: false, end: null }];
    this.queued = []; // bytes the program took and has not read yet
    this.keyWanted = false;
    this.start = null;
    this.ended = false;
  }

  get inputs() {
    return this.steps.length - 1;
  }

  hear(kind, value) {
    if (this.ended) return;
    const step = this.steps[this.steps.length - 1];
    if (kind === 'room') {
      if (this.start === null) this.start = value;
      step.opened = value;
    } else if (kind === 'read') {
      if (!step.closed) {
        step.closed = true;
        if (value === 1 && step.opened !== null) step.room = step.opened;
      }
      if (value === 2) {
        this.keyWanted = true;
        this.takeKey();
      }
    } else if (kind === 'keys') {
      this.queued.push(...value);
      this.takeKey();
    } else if (kind === 'line') {
      // The line's keys, its editing keys among them, up to its Enter.
      const end = this.queued.findIndex((b) => ENTER.includes(b));
      this.queued.splice(0, end < 0 ? this.queued.length : end + 1);
      this.add(value);
    } else if (kind === 'end') {
      step.end = value;
      this.ended = true;
    }
  }

  takeKey() {
    if (!this.keyWanted || this.queued.length === 0) return;
    this.keyWanted = false;
    this.add(keyText(this.queued.splice(0, pressLength(this.queued))));
  }

  add(input) {
    this.steps.push({ input, opened: null, room: null, closed: false, end: null });
  }

  // The walkthrough's text.
  text() {
    const lines = ['# Recorded in the Play view.'];
    const start = this.start === null ? '' : nameText(this.start);
    // vorlan-test starts in a room as vorlan /P does, which takes a room
    // name's first characters only; a longer name starts where the world
    // was saved.
    if (start && start.length <= ROOM_NAME_LENGTH) lines.push('start ' + start);
    for (const step of this.steps.slice(1)) {
      lines.push(step.input === '' ? '>' : '> ' + step.input);
      if (step.room !== null) lines.push('@' + nameText(step.room));
      if (step.end !== null) lines.push('=' + step.end);
    }
    return lines.join('\n') + '\n';
  }
}
