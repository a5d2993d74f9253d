// The terminal: xterm.js at 80 by 25, fitted to the screen's width; the
// queue of typed keys; what the program says, told to screen readers through
// a live region and kept as the session's transcript.

import { SCREEN_COLUMNS as COLS, SCREEN_ROWS as ROWS } from './rules.js';
const FONT = '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace';
const SIZE_KEY = 'vorlan font size';

export class Screen {
  constructor(box, announcer) {
    this.box = box;
    this.announcer = announcer;
    this.keys = []; // typed bytes, UTF-8
    this.keyWaiter = null;
    this.pendingWrites = 0;
    this.said = ''; // the program's text not yet announced
    this.announcing = true;
    this.transcript = [];
    this.escaped = false; // Esc was the last key: Tab leaves the terminal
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
  // terminal (the browser moves the focus); Ctrl+C over a selection copies
  // it (the browser's own copy) and does not reach the program.
  keyFilter(e) {
    if (e.type !== 'keydown') return true;
    if (e.key === 'Tab' && this.escaped) {
      this.escaped = false;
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
    ++this.pendingWrites;
    this.term.write(text, () => --this.pendingWrites);
    if (said) {
      this.said += said;
      this.transcript.push(said);
    }
  }

  typedLine(line) {
    this.transcript.push(line + '\n');
  }

  // What the program said since the last time, once, as one paragraph of
  // the live region: called when it waits for the player.
  announce() {
    const text = this.said
      .split('\n')
      .map((l) => l.replace(/\s+$/, ''))
      .join('\n')
      .replace(/\n{2,}/g, '\n')
      .trim();
    this.said = '';
    if (!text || !this.announcing) return;
    const p = document.createElement('p');
    p.textContent = text;
    this.announcer.appendChild(p);
    while (this.announcer.childElementCount > 20) this.announcer.firstElementChild.remove();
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

  // The font from the width the page gives the terminal, unless the player
  // chose a size: all 80 columns show on a phone held upright.
  fit() {
    const width = this.box.parentElement.clientWidth - 14; // the frame's padding and a margin
    const probe = document.createElement('span');
    probe.style.cssText =
      'position:absolute;visibility:hidden;white-space:pre;font-size:100px;font-family:' + FONT;
    probe.textContent = '0'.repeat(COLS);
    document.body.appendChild(probe);
    const perPx = probe.getBoundingClientRect().width / 100;
    probe.remove();
    let size = Math.min(16, Math.floor((width / perPx) * 0.97 * 10) / 10);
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
