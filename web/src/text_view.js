// The text view: the run as text that reflows at the page's size, for a
// phone and for reading, in place of the 80 by 25 screen. It shows what the
// screen says (screen_text.js), reads a line in a normal input field with
// the command history, and a key wait with a Continue button. Both views
// show the one run: the program does not know which one is shown.
import { ScreenText } from './screen_text.js';
import { EXIT_LETTERS } from './rules.js';

const VIEW_KEY = 'vorlan view';
const SMALLEST = 12; // px: below it the 80 columns are too small to read
const MOVES = [...EXIT_LETTERS, 'LOOK', 'TAKE', 'H'];
const KEPT = 400; // paragraphs of the log kept on the page

const $ = (id) => document.getElementById(id);
const br = () => document.createElement('br');

// A row that goes on with the sentence of the row above (the game broke it
// at 80 columns) flows on with it; others start a line.
const continues = (above, row) => !/[.!?:;)"']$/.test(above) && /^[a-z]/.test(row);

export class TextView {
  constructor(screen, bridge) {
    this.screen = screen;
    this.bridge = bridge;
    this.text = new ScreenText(screen);
    this.on = false;
    this.state = 'busy'; // 'line', 'key', 'timed' (a tune or a pause) or 'busy'
    this.history = [];
    this.recalled = 0;
    this.draft = '';
    this.submitWhenRead = false; // Enter came while the program was busy
    this.words = null; // the paragraph of a dark room's words
    this.log = $('text-log');
    this.input = $('text-input');
    this.switcher = $('view-switch');
  }

  wire() {
    this.text.listen((e) => this.told(e));
    this.screen.leaveTo = this.switcher;
    this.switcher.onclick = () => {
      localStorage.setItem(VIEW_KEY, this.on ? 'screen' : 'text');
      this.show(!this.on, true);
    };
    $('text-form').onsubmit = (e) => {
      e.preventDefault();
      this.submit();
    };
    $('text-view').addEventListener('keydown', (e) => this.key(e));
    this.input.addEventListener('input', () => this.typedWhileBusy());
    // (A Space on it is taken at its keydown; the click that may follow is not another key.)
    $('text-continue').onclick = () => this.state === 'key' && this.send(' ');
    if (matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0) {
      const box = $('text-moves');
      for (const word of MOVES) {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = word;
        b.onclick = () => this.state === 'line' && this.submit(word.toLowerCase());
        box.appendChild(b);
      }
      box.hidden = false;
    }
    document.querySelector('.skip').onclick = (e) => {
      e.preventDefault();
      this.focus();
    };
    window.addEventListener('resize', () => {
      if (!localStorage.getItem(VIEW_KEY)) this.show(this.wanted());
    });
    this.show(this.wanted());
  }

  // The player's choice, else the text view where the 80 columns would be
  // drawn under 12 px.
  wanted() {
    const chosen = localStorage.getItem(VIEW_KEY);
    if (chosen) return chosen === 'text';
    const width = $('view-play').clientWidth;
    if (!width) return this.on;
    return this.screen.sizeFor(width - 14) < SMALLEST;
  }

  focus() {
    if (!this.on) this.screen.focus();
    else if (this.state === 'key') $('text-continue').focus();
    else this.input.focus();
  }

  show(on, moveFocus = false) {
    if (on === this.on) return;
    const focused = moveFocus || $('game').contains(document.activeElement);
    this.on = on;
    if (on) this.takeTypedLine();
    else this.giveTypedLine();
    $('frame').hidden = on;
    $('text-view').hidden = !on;
    this.switcher.textContent = on ? 'Screen view' : 'Text view';
    if (!on) {
      this.screen.fit();
      this.screen.term.refresh(0, this.screen.term.rows - 1);
    }
    if (focused) this.focus();
    if (on) this.keepInView();
  }

  // A line half typed on the screen goes into the field (the program's line
  // is emptied: End, then Ctrl-U), and back again.
  takeTypedLine() {
    const p = this.text.prompt;
    if (this.state !== 'line' || !p) return;
    const rows = this.screen.rows();
    const [, row] = this.screen.cursor();
    let typed = rows[p.row].slice(p.col - 1);
    for (let r = p.row + 1; r < row; ++r) typed += rows[r];
    typed = typed.replace(/\s+$/, '');
    if (!typed) return;
    this.screen.type('\x1b[F\x15');
    this.input.value = typed;
  }

  giveTypedLine() {
    if (this.state !== 'line' || !this.input.value) return;
    this.screen.type(this.input.value);
    this.input.value = '';
  }

  // ---- what the screen says ----

  told(e) {
    if (e.kind === 'typed') {
      this.add([(e.prompt ? e.prompt + ' ' : '') + e.line], 'command');
      if (e.line && this.history[this.history.length - 1] !== e.line) this.history.push(e.line);
      this.recalled = this.history.length;
      return;
    }
    // A dark room's words, shown one at a time, make one paragraph.
    const word = e.lines.length === 1 && /^\S+$/.test(e.lines[0]);
    if (word && (e.kind === 'timed' || e.kind === 'clear') && this.words === this.log.lastChild) {
      this.words.append(' ', e.lines[0]);
    } else if (e.lines.length) {
      this.add(e.lines);
      this.words = word ? this.log.lastChild : null;
    }
    if (e.kind === 'clear') return;
    if (e.kind !== 'timed') this.words = null;
    this.waiting(e.kind);
    if (e.kind === 'line') {
      $('text-prompt').textContent = e.prompt || 'Command';
      if (this.submitWhenRead) this.submit();
    }
    this.keepInView();
  }

  add(lines, className = '') {
    const p = document.createElement('p');
    if (className) p.className = className;
    lines.forEach((line, i) => {
      if (i) p.appendChild(continues(lines[i - 1], line) ? document.createTextNode(' ') : br());
      p.appendChild(document.createTextNode(line));
    });
    this.log.appendChild(p);
    while (this.log.childElementCount > KEPT) this.log.firstElementChild.remove();
  }

  keepInView() {
    if (this.on && $('view-play').contains(document.activeElement))
      $('text-form').scrollIntoView({ block: 'nearest' });
  }

  // ---- the player's input ----

  // At a key wait the field gives way to Continue, and the focus with it.
  waiting(state) {
    this.state = state;
    const key = state === 'key';
    if ($('text-wait').hidden === !key) return;
    const focused = document.activeElement;
    $('text-wait').hidden = !key;
    $('text-form').hidden = key;
    if (key && focused === this.input) $('text-continue').focus();
    if (!key && focused === $('text-continue')) this.input.focus();
  }

  send(keys) {
    this.waiting('busy');
    this.screen.type(keys);
  }

  submit(line = this.input.value) {
    if (this.state !== 'line') {
      this.submitWhenRead = true;
      return;
    }
    this.submitWhenRead = false;
    this.input.value = '';
    this.draft = '';
    this.send(line + '\r');
  }

  key(e) {
    if (['Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(e.key) || e.isComposing) return;
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (this.state === 'key' && !e.target.closest('#text-moves')) {
      // Any key ends a key wait, and is no input of the next line.
      e.preventDefault();
      this.send(e.key === 'Enter' ? '\r' : e.key.length === 1 ? e.key : ' ');
    } else if (this.state === 'line' && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) {
      e.preventDefault();
      this.recall(e.key === 'ArrowUp' ? -1 : 1);
    } else if (this.state !== 'line' && e.target === this.input) {
      this.bridge.skipWaits();
    }
  }

  // A phone's keyboard may type without keys: at a key wait what it typed
  // ends the wait; during a tune or a pause it skips the wait and stays.
  typedWhileBusy() {
    if (this.state === 'key' && this.input.value) {
      const typed = this.input.value;
      this.input.value = '';
      this.send(typed[0]);
    } else if (this.state !== 'line') {
      this.bridge.skipWaits();
    }
  }

  recall(step) {
    const n = this.history.length;
    if (this.recalled === n) this.draft = this.input.value;
    const at = Math.max(0, Math.min(n, this.recalled + step));
    if (at === this.recalled) return;
    this.recalled = at;
    this.input.value = at === n ? this.draft : this.history[at];
  }
}
