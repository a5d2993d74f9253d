// What the screen says, as text in reading order. The screen is looked at
// whenever the program stops (it reads a line or a key, or holds a tune or
// a dark room's word) and just before it clears the screen: what is new
// since the last look, row by row, top to bottom, without the lines drawn
// around the words. Text that the program clears in the same breath (the
// title line of the first screen) is never there to be seen. The text view
// shows these pieces; the live region reads them out.

import { SCREEN_COLUMNS as COLS, SCREEN_ROWS as ROWS } from './rules.js';

export const KEY_WAIT = 'Press a key or tap Continue';

// Box-drawing and block characters: the frames around the words.
const FRAME = /[\u2500-\u259f]/g;

export const words = (row) => row.replace(FRAME, ' ').replace(/\s+/g, ' ').trim();

const blank = () => new Array(ROWS).fill('');

export class ScreenText {
  constructor(screen) {
    this.screen = screen;
    this.seen = blank(); // the rows as the last look found them
    this.fresh = false; // the screen was cleared since the last look
    this.promptRows = null; // the screen at the last line read
    this.promptAt = -1; // its prompt's row
    this.prompt = null; // { row, col, raw, text, rows }: where the last line was read
    this.unsaid = []; // lines seen before a clear, to be read at the next stop
    this.listeners = [];
    screen.onLook((kind, arg) => (kind === 'typed' ? this.typed(arg) : this.look(kind)));
  }

  // fn({ kind, lines, prompt, promptNew }) after each look; fn({ kind:
  // 'typed', line, prompt }) when a line was entered.
  listen(fn) {
    this.listeners.push(fn);
  }

  emit(event) {
    for (const fn of this.listeners) fn(event);
  }

  typed(line) {
    const p = this.prompt;
    if (p) p.rows = 1 + Math.floor((p.col - 1 + line.length) / COLS);
    this.emit({ kind: 'typed', line, prompt: p ? p.text : '' });
  }

  // Whether row i of the current screen is the last read line's (the prompt
  // and what was typed after it), given the shift of a scroll.
  isPromptRow(rows, i, shift) {
    const p = this.prompt;
    if (!p) return false;
    const at = i + shift;
    if (at === p.row) return rows[i].startsWith(p.raw);
    return at > p.row && at < p.row + p.rows;
  }

  // How far the screen scrolled since the last look: the shift that keeps
  // the most rows as they were.
  scrollShift(rows) {
    let best = 0;
    let bestMatches = -1;
    for (let k = 0; k < ROWS; ++k) {
      let matches = 0;
      for (let i = 0; i + k < ROWS; ++i) if (rows[i] && rows[i] === this.seen[i + k]) ++matches;
      if (matches > bestMatches) [best, bestMatches] = [k, matches];
    }
    return best;
  }

  unchanged(rows) {
    const was = this.promptRows;
    if (!was || !this.fresh) return false;
    return rows.every((r, i) => (i === this.promptAt ? r.startsWith(was[i]) : r === was[i]));
  }

  look(kind) {
    const rows = this.screen.rows();
    const [col, row] = this.screen.cursor();
    const lines = [];
    let prompt = null;
    let promptNew = false;
    const atLine = kind === 'line' && row >= 1 && row <= ROWS;
    if (!this.unchanged(rows)) {
      const shift = this.fresh ? 0 : this.scrollShift(rows);
      for (let i = 0; i < ROWS; ++i) {
        if (atLine && i === row - 1) continue;
        if (!this.fresh && this.isPromptRow(rows, i, shift)) continue;
        const was = this.fresh ? '' : this.seen[i + shift] || '';
        if (rows[i] === was) continue;
        const text = words(was && rows[i].startsWith(was) ? rows[i].slice(was.length) : rows[i]);
        if (text) lines.push(text);
      }
      promptNew = atLine;
    }
    if (atLine) {
      const raw = rows[row - 1].slice(0, col - 1);
      prompt = words(raw);
      if (promptNew && this.seen[row - 1] === rows[row - 1] && !this.fresh) promptNew = false;
      this.prompt = { row: row - 1, raw, text: prompt, col, rows: 1 };
      this.promptRows = rows.slice();
      this.promptAt = row - 1;
    }
    if (kind === 'clear') {
      // The write that follows clears the screen: what is seen now is read
      // at the next stop, and the new screen starts empty.
      this.unsaid.push(...lines);
      this.seen = blank();
      this.fresh = true;
      this.prompt = null;
    } else {
      this.seen = rows;
      this.fresh = false;
    }
    this.emit({ kind, lines, prompt, promptNew: promptNew && !!prompt });
    if (kind !== 'clear') this.announce(kind, lines, promptNew ? prompt : '');
  }

  // The live region: what was new since the last stop, once, as one
  // paragraph; a key wait says so.
  announce(kind, lines, prompt) {
    const said = this.unsaid.concat(lines);
    this.unsaid = [];
    if (prompt) said.push(prompt);
    if (kind === 'key') said.push(KEY_WAIT);
    const announcer = this.screen.announcer;
    if (!said.length || !this.screen.announcing || !announcer) return;
    const p = document.createElement('p');
    p.textContent = said.join('\n');
    announcer.appendChild(p);
    while (announcer.childElementCount > 20) announcer.firstElementChild.remove();
  }
}
