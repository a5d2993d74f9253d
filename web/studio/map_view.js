// The map on the page: map_draw.js's picture in the SVG, panned and zoomed
// by mouse, touch and keys; each room is a focusable control named by its
// file name, and the arrow keys follow its exits. A drag from a room to
// another connects them.

import { EXIT_WORDS } from '../src/rules.js';
import { mapSvg, compass, CELL_W, CELL_H, BOX_W, BOX_H, GAP_X, GAP_Y } from './map_draw.js';
const NS = 'http://www.w3.org/2000/svg';
// Below this many pixels a unit, the smallest text (12 units) would be
// drawn under 9 px: the boxes then show their names on hover and focus.
const MIN_SCALE = 0.75;
const ARROW_EXIT = {
  ArrowUp: 0,
  ArrowDown: 1,
  ArrowRight: 2,
  ArrowLeft: 3,
  PageUp: 4,
  PageDown: 5,
};
const PAN_STEP = {
  ArrowUp: [0, -0.2],
  ArrowDown: [0, 0.2],
  ArrowLeft: [-0.2, 0],
  ArrowRight: [0.2, 0],
};
const roomOf = (target) => target.closest && target.closest('g.room');

export class MapView {
  // handlers: { say(text) for the live region, connect(from, to, exit),
  // tip: the element that shows a room's name over the map }
  constructor(svg, onChoose, handlers = {}) {
    this.svg = svg;
    this.onChoose = onChoose;
    this.handlers = handlers;
    this.view = { x: 0, y: 0, w: 1000, h: 600 };
    this.rooms = new Map();
    this.pointers = new Map();
    this.wire();
  }

  // Draws the map; returns the time it took in milliseconds.
  draw(map) {
    const t0 = performance.now();
    this.map = map;
    this.rooms = new Map(map.rooms.map((r) => [r.file, r]));
    this.layer.innerHTML = mapSvg(map);
    // One room takes Tab at a time; the arrow keys reach the others.
    const first =
      this.layer.querySelector('g.room.player') ||
      this.layer.querySelector('g.room.start') ||
      this.layer.querySelector('g.room');
    if (first) first.setAttribute('tabindex', '0');
    if (!this.fitted) {
      const start = map.rooms.find((r) => r.start) || (first && this.rooms.get(first.dataset.room));
      this.firstView(start);
    } else this.apply();
    this.fitted = true;
    return performance.now() - t0;
  }

  element(file) {
    return this.layer.querySelector(`g.room[data-room="${CSS.escape(file)}"]`);
  }

  // Gives the room the focus and the map's one Tab stop, and shows it.
  focusRoom(file, centre) {
    const g = this.element(file);
    if (!g) return;
    for (const other of this.layer.querySelectorAll('g.room[tabindex="0"]'))
      other.setAttribute('tabindex', '-1');
    g.setAttribute('tabindex', '0');
    g.focus({ preventScroll: true });
    this.show(this.rooms.get(file), centre);
  }

  select(file) {
    for (const g of this.layer.querySelectorAll('g.room.chosen')) g.classList.remove('chosen');
    const g = this.element(file);
    if (g) g.classList.add('chosen');
  }

  // Moves the view so that the place is inside it.
  show(p, centre) {
    if (!p) return;
    const x = p.x * CELL_W;
    const y = p.y * CELL_H;
    const v = this.view;
    if (centre || x < v.x || y < v.y || x + BOX_W > v.x + v.w || y + BOX_H > v.y + v.h) {
      v.x = x + BOX_W / 2 - v.w / 2;
      v.y = y + BOX_H / 2 - v.h / 2;
      this.apply();
    }
  }

  // The map's extent in units, with a margin.
  bounds() {
    const all = [...this.map.rooms, ...this.map.missing];
    if (!all.length) return null;
    const xs = all.map((p) => p.x);
    const ys = all.map((p) => p.y);
    const x0 = Math.min(...xs) * CELL_W - GAP_X;
    const y0 = Math.min(...ys) * CELL_H - GAP_Y;
    return {
      x0,
      y0,
      x1: Math.max(...xs) * CELL_W + BOX_W + GAP_X,
      y1: Math.max(...ys) * CELL_H + BOX_H + GAP_Y,
    };
  }

  // The whole map when its text can be read so; else the part around the
  // room (the start) at the smallest scale that can be read, kept inside
  // the map's extent so that no edge of it is cut off needlessly.
  firstView(room) {
    this.fit();
    const rect = this.svg.getBoundingClientRect();
    if (!room || !rect.width || rect.width / this.view.w >= MIN_SCALE) return;
    // (a little above the least scale, which rounding would take under it)
    const w = rect.width / (MIN_SCALE * 1.02);
    const h = (w * rect.height) / rect.width;
    const b = this.bounds();
    const clamp = (c, size, lo, hi) =>
      hi - lo <= size ? (lo + hi) / 2 - size / 2 : Math.min(Math.max(c - size / 2, lo), hi - size);
    this.view = {
      x: clamp(room.x * CELL_W + BOX_W / 2, w, b.x0, b.x1),
      y: clamp(room.y * CELL_H + BOX_H / 2, h, b.y0, b.y1),
      w,
      h,
    };
    this.apply();
  }

  fit() {
    const b = this.bounds();
    if (!b) return;
    const w = b.x1 - b.x0;
    const h = b.y1 - b.y0;
    const rect = this.svg.getBoundingClientRect();
    const aspect = rect.width && rect.height ? rect.width / rect.height : 1.6;
    const vw = Math.max(w, h * aspect, 400);
    this.view = {
      x: b.x0 - (vw - w) / 2,
      y: b.y0 - (vw / aspect - h) / 2,
      w: vw,
      h: vw / aspect,
    };
    this.apply();
  }

  zoom(factor, cx, cy) {
    const v = this.view;
    const fx = cx === undefined ? 0.5 : cx;
    const fy = cy === undefined ? 0.5 : cy;
    const w = Math.min(Math.max(v.w * factor, 200), 2e6);
    const h = (w / v.w) * v.h;
    v.x += (v.w - w) * fx;
    v.y += (v.h - h) * fy;
    v.w = w;
    v.h = h;
    this.apply();
  }

  pan(dx, dy) {
    this.view.x += dx * this.view.w;
    this.view.y += dy * this.view.h;
    this.apply();
  }

  // The view, and whether the text can be read at its scale (else it is
  // hidden, and a room's name shows on hover and focus).
  apply() {
    const v = this.view;
    this.svg.setAttribute('viewBox', `${v.x} ${v.y} ${v.w} ${v.h}`);
    const rect = this.svg.getBoundingClientRect();
    if (!rect.width) return;
    const scale = Math.min(rect.width / v.w, rect.height / v.h);
    this.svg.classList.toggle('small', scale < MIN_SCALE);
    if (this.tipFor) this.tip(this.tipFor);
  }

  // The name of the room under the pointer or with the focus, above its
  // box, while the boxes are too small for their text.
  tip(file) {
    const tip = this.handlers.tip;
    this.tipFor = file;
    const g = file && this.element(file);
    if (!tip) return;
    if (!g || !this.svg.classList.contains('small')) {
      tip.hidden = true;
      return;
    }
    const r = this.rooms.get(file);
    tip.textContent = file + (r.title.trim() ? ': ' + r.title.trim() : '');
    const box = g.getBoundingClientRect();
    const pane = tip.parentElement.getBoundingClientRect();
    tip.style.left = Math.max(0, box.left - pane.left) + 'px';
    tip.style.top = Math.max(0, box.top - pane.top - 26) + 'px';
    tip.hidden = false;
  }

  // The room an arrow leads to from a room: its exit that way; null where
  // it has none (or the exit names no room).
  neighbour(file, exit) {
    const r = this.rooms.get(file);
    const way = r.ways.find((w) => w.exit === exit && w.command === null);
    return way ? way.to || false : null;
  }

  wire() {
    this.layer = document.createElementNS(NS, 'g');
    this.svg.appendChild(this.layer);
    this.svg.addEventListener('click', (e) => {
      const g = roomOf(e.target);
      if (g && !this.dragged) {
        this.focusRoom(g.dataset.room);
        this.onChoose(g.dataset.room);
      }
    });
    this.svg.addEventListener('keydown', (e) => this.key(e));
    this.wireTips();
    this.wirePointers();
  }

  // Enter opens the room; the arrows follow its exits (with Shift, or off
  // a room, they pan); + and - zoom, 0 fits.
  key(e) {
    const g = roomOf(e.target);
    if (g && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      this.onChoose(g.dataset.room);
    } else if (g && e.key in ARROW_EXIT && !e.shiftKey) {
      e.preventDefault();
      const exit = ARROW_EXIT[e.key];
      const to = this.neighbour(g.dataset.room, exit);
      if (to) this.focusRoom(to);
      else if (this.handlers.say)
        this.handlers.say(
          to === false
            ? 'The ' + EXIT_WORDS[exit] + ' exit names no room'
            : 'No ' + EXIT_WORDS[exit] + ' exit',
        );
    } else if (e.key === '+' || e.key === '=') {
      this.zoom(1 / 1.25);
    } else if (e.key === '-') {
      this.zoom(1.25);
    } else if (e.key === '0') {
      this.fit();
    } else if (e.key.startsWith('Arrow') && (e.shiftKey || !g)) {
      e.preventDefault();
      this.pan(...PAN_STEP[e.key]);
    }
  }

  // The room's name above it, on hover and focus, while the text is hidden.
  wireTips() {
    const svg = this.svg;
    svg.addEventListener('focusin', (e) => {
      const g = roomOf(e.target);
      if (g) {
        this.show(this.rooms.get(g.dataset.room));
        this.tip(g.dataset.room);
      }
    });
    svg.addEventListener('focusout', () => this.tip(null));
    svg.addEventListener('pointerover', (e) => {
      const g = roomOf(e.target);
      if (g) this.tip(g.dataset.room);
    });
    svg.addEventListener('pointerout', (e) => {
      if (roomOf(e.target))
        this.tip(
          document.activeElement.closest && document.activeElement.closest('#studio-map g.room')
            ? document.activeElement.dataset.room
            : null,
        );
    });
  }

  // The wheel zooms; dragging pans; two fingers pinch to zoom. A drag that
  // starts on a room draws a line to connect it; elsewhere it pans.
  wirePointers() {
    const svg = this.svg;
    svg.addEventListener(
      'wheel',
      (e) => {
        e.preventDefault();
        const rect = svg.getBoundingClientRect();
        this.zoom(
          e.deltaY > 0 ? 1.15 : 1 / 1.15,
          (e.clientX - rect.left) / rect.width,
          (e.clientY - rect.top) / rect.height,
        );
      },
      { passive: false },
    );
    svg.addEventListener('pointerdown', (e) => {
      this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
      this.dragged = false;
      this.moved = 0;
      const g = roomOf(e.target);
      this.linking = g && this.pointers.size === 1 ? { from: g.dataset.room } : null;
    });
    svg.addEventListener('pointermove', (e) => this.pointerMove(e));
    svg.addEventListener('pointerup', (e) => this.pointerUp(e));
    svg.addEventListener('pointercancel', (e) => this.pointerUp(e));
  }

  pointerMove(e) {
    const last = this.pointers.get(e.pointerId);
    if (!last) return;
    const rect = this.svg.getBoundingClientRect();
    if (this.pointers.size === 2) {
      const [a, b] = [...this.pointers.values()];
      const before = Math.hypot(a.x - b.x, a.y - b.y);
      this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
      const [c, d] = [...this.pointers.values()];
      const after = Math.hypot(c.x - d.x, c.y - d.y);
      if (before > 0 && after > 0)
        this.zoom(
          before / after,
          ((c.x + d.x) / 2 - rect.left) / rect.width,
          ((c.y + d.y) / 2 - rect.top) / rect.height,
        );
      return;
    }
    const dx = e.clientX - last.x;
    const dy = e.clientY - last.y;
    this.moved += Math.abs(dx) + Math.abs(dy);
    if (this.moved > 4) {
      this.dragged = true;
      this.svg.setPointerCapture(e.pointerId);
    }
    this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
    if (this.dragged && this.linking) this.rubber(e);
    else if (this.dragged) this.pan(-dx / rect.width, -dy / rect.height);
  }

  // A drag from a room ends on another: they are connected, the way the
  // second lies from the first.
  pointerUp(e) {
    this.pointers.delete(e.pointerId);
    const linking = this.linking;
    this.linking = null;
    const line = this.layer.querySelector('line.rubber');
    if (line) line.remove();
    if (!linking || !this.dragged || e.type === 'pointercancel') return;
    const over = document.elementFromPoint(e.clientX, e.clientY);
    const g = over && roomOf(over);
    if (!g || g.dataset.room === linking.from || !this.handlers.connect) return;
    const a = this.rooms.get(linking.from);
    const b = this.rooms.get(g.dataset.room);
    this.handlers.connect(a.file, b.file, compass(b.x - a.x, b.y - a.y));
  }

  // The line drawn while a room is dragged towards another.
  rubber(e) {
    let line = this.layer.querySelector('line.rubber');
    if (!line) {
      line = document.createElementNS(NS, 'line');
      line.setAttribute('class', 'rubber');
      this.layer.appendChild(line);
    }
    const r = this.rooms.get(this.linking.from);
    const m = this.svg.getScreenCTM().inverse();
    const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(m);
    line.setAttribute('x1', r.x * CELL_W + BOX_W / 2);
    line.setAttribute('y1', r.y * CELL_H + BOX_H / 2);
    line.setAttribute('x2', p.x);
    line.setAttribute('y2', p.y);
  }
}

export { EXIT_WORDS };
