// The terminal: xterm.js at 80 by 25, fitted to the screen's width; the
// queue of typed keys; the moments the screen is looked at for its text
// (screen_text.js, for the text view and the live region); what the program
// says, kept as the session's transcript.

import { SCREEN_COLUMNS as COLS, SCREEN_ROWS as ROWS } from './rules.js';
// Vorlan Mono (style.css) is DejaVu Sans Mono with a line box a little
// lower than its box-drawing glyphs, so that frames join across rows.
const FONT = '"Vorlan Mono", "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace';
const SIZE_KEY = 'vorlan font size';

export class Screen {
  constructor(box, announcer) {
    this.box = box;
    this.announcer = announcer;
    this.keys = []; // typed bytes, UTF-8
    this.keyWaiter = null;
    this.pendingWrites = 0;
    this.announcing = true; // the live region reads the program's text
    this.lookers = [];
    this.transcript = [];
    this.escaped = false; // Esc was the last key: Tab leaves the terminal
    this.leaveTo = null; // the first control after the terminal
    this.onFirstKey = null;
    this.term = new Terminal({
      cols: COLS,
      rows: ROWS,
      scrollback: 0,
      cursorBlink: true,
      fontFamily: FONT,
      fontSize: 16,
      theme: { background: '#000000', foreground: '#c0c0c0' },
    });
    this.encoder = new TextEncoder();
  }

  open() {
    const t = this.term;
    t.open(this.box);
    t.textarea.setAttribute(
      'aria-label',
      'Vorlan terminal: type commands here; Esc then Tab leaves it',
    );
    t.onData((text) => this.type(text));
    t.attachCustomKeyEventHandler((e) => this.keyFilter(e));
    this.fit();
    window.addEventListener('resize', () => this.fit());
    if (window.visualViewport) {
      visualViewport.addEventListener('resize', () => this.keepPromptInView());
      visualViewport.addEventListener('scroll', () => this.keepPromptInView());
    }
  }

  focus() {
    this.term.focus();
  }

  // Keys the page takes before the program: Tab after Esc leaves the
  // terminal for the first control after it (Shift+Tab for the one before
  // it, as the browser moves the focus); Ctrl+C over a selection copies it
  // (the browser's own copy) and does not reach the program.
  keyFilter(e) {
    if (e.type !== 'keydown') return true;
    if (e.key === 'Tab' && this.escaped) {
      this.escaped = false;
      if (!e.shiftKey && this.leaveTo) {
        e.preventDefault();
        this.leaveTo.focus();
      }
      return false;
    }
    if (!['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) this.escaped = e.key === 'Escape';
    if (
      (e.ctrlKey || e.metaKey) &&
      !e.altKey &&
      e.key.toLowerCase() === 'c' &&
      this.term.hasSelection()
    )
      return false;
    return true;
  }

  type(text) {
    if (this.onFirstKey) {
      const fn = this.onFirstKey;
      this.onFirstKey = null;
      fn();
    }
    const bytes = this.encoder.encode(text);
    for (let i = 0; i < bytes.length; ++i) this.keys.push(bytes[i]);
    if (this.keyWaiter) this.keyWaiter();
  }

  write(text, said) {
    if (text.includes('\x1b[2J')) this.look('clear');
    ++this.pendingWrites;
    this.term.write(text, () => --this.pendingWrites);
    if (said) this.transcript.push(said);
  }

  typedLine(line) {
    this.transcript.push(line + '\n');
    this.look('typed', line);
  }

  // fn(kind, line) is called once the screen shows everything written
  // before: 'line' and 'key' when the program reads, 'timed' when it holds
  // a tune or a pause, 'clear' before a write that clears the screen,
  // 'typed' (with the line) when a line was entered.
  onLook(fn) {
    this.lookers.push(fn);
  }

  look(kind, line) {
    ++this.pendingWrites;
    this.term.write('', () => {
      for (const fn of this.lookers) fn(kind, line);
      --this.pendingWrites;
    });
  }

  transcriptText() {
    return this.transcript.join('');
  }

  // ---- size ----

  userSize() {
    const n = Number(localStorage.getItem(SIZE_KEY));
    return n >= 6 && n <= 40 ? n : null;
  }

  setUserSize(n) {
    if (n === null) localStorage.removeItem(SIZE_KEY);
    else localStorage.setItem(SIZE_KEY, String(Math.max(6, Math.min(40, n))));
    this.fit();
  }

  currentSize() {
    return this.term.options.fontSize;
  }

  // The font size at which the 80 columns fill the width (at most 16 px).
  sizeFor(width) {
    const probe = document.createElement('span');
    probe.style.cssText =
      'position:absolute;visibility:hidden;white-space:pre;font-size:100px;font-family:' + FONT;
    probe.textContent = '0'.repeat(COLS);
    document.body.appendChild(probe);
    const perPx = probe.getBoundingClientRect().width / 100;
    probe.remove();
    return Math.min(16, Math.floor((width / perPx) * 0.97 * 10) / 10);
  }

  // The font from the width the page gives the terminal, unless the player
  // chose a size: all 80 columns show on a phone held upright. A hidden
  // terminal (the text view shows the run) keeps its size.
  fit() {
    if (!this.box.offsetParent) return;
    const width = this.box.parentElement.clientWidth - 14; // the frame's padding and a margin
    let size = this.sizeFor(width);
    const chosen = this.userSize();
    if (chosen !== null) size = chosen;
    size = Math.max(4, size);
    if (this.term.options.fontSize !== size) this.term.options.fontSize = size;
    this.keepPromptInView();
  }

  // With an on-screen keyboard up, the row of the cursor stays above it.
  keepPromptInView() {
    const vv = window.visualViewport;
    if (!vv || !this.term.element) return;
    const rect = this.term.element.getBoundingClientRect();
    const rowHeight = rect.height / ROWS;
    const cursorBottom = rect.top + (this.term.buffer.active.cursorY + 1) * rowHeight;
    const visibleBottom = vv.offsetTop + vv.height;
    if (cursorBottom > visibleBottom)
      window.scrollBy(0, cursorBottom - visibleBottom + rowHeight / 2);
  }

  // ---- what the tests read ----

  rows() {
    const buf = this.term.buffer.active;
    const rows = [];
    for (let y = 0; y < ROWS; ++y)
      rows.push(buf.getLine(buf.viewportY + y).translateToString(true));
    return rows;
  }

  cursor() {
    return [this.term.buffer.active.cursorX + 1, this.term.buffer.active.cursorY + 1];
  }
}
