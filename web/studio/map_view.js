// The map as SVG: the module's compass places drawn as boxes, the links as
// lines (the commands other than the exits dashed) that run between the
// boxes, never under one they do not join; the missing rooms marked, the
// start and the player's room marked. Pans and zooms by mouse, touch and
// keys; each room is a focusable control named by its file name, and the
// arrow keys follow its exits. A drag from a room to another connects them.

import { EXIT_WORDS } from '../src/rules.js';
const NS = 'http://www.w3.org/2000/svg';
const CELL_W = 180;
const CELL_H = 100;
const BOX_W = 148;
const BOX_H = 64;
// The gaps between the boxes, where the lines that pass run.
const GAP_X = (CELL_W - BOX_W) / 2;
const GAP_Y = (CELL_H - BOX_H) / 2;
// Below this many pixels a unit, the smallest text (12 units) would be
// drawn under 9 px: the boxes then show their names on hover and focus.
const MIN_SCALE = 0.75;
// Characters that fit a box's width, at the monospace font's 0.6 em.
const FILE_CHARS = Math.floor((BOX_W - 12) / (14 * 0.6));
const TITLE_CHARS = Math.floor((BOX_W - 12) / (12 * 0.6));
const EXIT_KINDS = new Set(['two-way', 'one-way', 'bent', 'up-down']);
const ARROW_EXIT = {
  ArrowUp: 0,
  ArrowDown: 1,
  ArrowRight: 2,
  ArrowLeft: 3,
  PageUp: 4,
  PageDown: 5,
};

const ARROW =
  '<defs><marker id="studio-arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" ' +
  'orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z"/></marker></defs>';
const esc = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const short = (s, n) => (s.length > n ? s.slice(0, n - 1) + '…' : s);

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
    const taken = new Set(map.nodes.map((n) => n.x + ',' + n.y));
    const lanes = new Map(); // lines along each gap so far
    const lines = [];
    for (const e of map.edges) {
      const a = map.nodes[e.from];
      const b = map.nodes[e.to];
      if (a === b) continue;
      const dashed = !EXIT_KINDS.has(e.kind);
      const cls = (dashed ? 'link dashed' : 'link') + (e.missing ? ' to-missing' : '');
      const arrow = e.back === null ? ' marker-end="url(#studio-arrow)"' : '';
      const pts = route(a, b, taken, lanes);
      lines.push(
        `<polyline class="${cls}" data-from="${a.id}" data-to="${b.id}" points="${pts
          .map((p) => p.join(','))
          .join(' ')}" fill="none"${arrow}/>`,
      );
      if (e.kind === 'up-down') {
        const [lx, ly] = pts.length > 2 ? pts[1] : mid(pts[0], pts[1]);
        lines.push(
          `<text class="link-label" x="${lx + 4}" y="${ly - 4}">${esc(e.label.join(' '))}</text>`,
        );
      }
    }
    const boxes = [];
    for (const r of map.rooms) {
      const cls = ['room'];
      if (r.start) cls.push('start');
      if (r.player) cls.push('player');
      if (r.unreached) cls.push('unreached');
      const x = r.x * CELL_W;
      const y = r.y * CELL_H;
      const marks = [r.start && '▶ start', r.player && '● you'].filter(Boolean).join(' ');
      // The control holds its file name alone, which names it; the title and
      // the marks beside it are its description.
      const about = [
        r.title.trim() || 'no title',
        r.start && 'the start',
        r.player && 'you are here',
        r.unreached && 'not reachable from the start',
      ];
      boxes.push(
        `<g class="box" data-box="${esc(r.file)}" data-node="${r.id}" transform="translate(${x},${y})">` +
          `<g class="${cls.join(' ')}" data-room="${esc(r.file)}" tabindex="-1" role="button" ` +
          `aria-label="${esc(r.file)}"><desc>${esc(about.filter(Boolean).join(', '))}</desc>` +
          `<rect width="${BOX_W}" height="${BOX_H}" rx="4"/>` +
          `<text x="6" y="18" class="file">${esc(short(r.file, FILE_CHARS))}</text></g>` +
          `<text x="6" y="36" class="title" aria-hidden="true">${esc(short(r.title.trim(), TITLE_CHARS))}</text>` +
          (marks
            ? `<text x="6" y="54" class="marks" aria-hidden="true">${esc(marks)}</text>`
            : '') +
          `</g>`,
      );
    }
    for (const m of map.missing) {
      boxes.push(
        `<g class="missing" data-missing="${esc(m.name)}" data-node="${m.id}" transform="translate(${m.x * CELL_W},${m.y * CELL_H})">` +
          `<rect width="${BOX_W}" height="${BOX_H}" rx="4"/>` +
          `<text x="6" y="18" class="file">${esc(short(m.name, FILE_CHARS))}</text>` +
          `<text x="6" y="36" class="title">no such room</text></g>`,
      );
    }
    this.layer.innerHTML = ARROW + lines.join('') + boxes.join('');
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
    const svg = this.svg;
    this.layer = document.createElementNS(NS, 'g');
    svg.appendChild(this.layer);
    const roomOf = (target) => target.closest && target.closest('g.room');
    svg.addEventListener('click', (e) => {
      const g = roomOf(e.target);
      if (g && !this.dragged) {
        this.focusRoom(g.dataset.room);
        this.onChoose(g.dataset.room);
      }
    });
    svg.addEventListener('keydown', (e) => {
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
        const step = {
          ArrowUp: [0, -0.2],
          ArrowDown: [0, 0.2],
          ArrowLeft: [-0.2, 0],
          ArrowRight: [0.2, 0],
        }[e.key];
        this.pan(...step);
      }
    });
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
    // Dragging pans; two fingers pinch to zoom.
    // A drag that starts on a room draws a line to connect it; elsewhere
    // it pans.
    svg.addEventListener('pointerdown', (e) => {
      this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
      this.dragged = false;
      this.moved = 0;
      const g = roomOf(e.target);
      this.linking = g && this.pointers.size === 1 ? { from: g.dataset.room } : null;
    });
    svg.addEventListener('pointermove', (e) => {
      const last = this.pointers.get(e.pointerId);
      if (!last) return;
      const rect = svg.getBoundingClientRect();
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
      } else {
        const dx = e.clientX - last.x;
        const dy = e.clientY - last.y;
        this.moved += Math.abs(dx) + Math.abs(dy);
        if (this.moved > 4) {
          this.dragged = true;
          svg.setPointerCapture(e.pointerId);
        }
        this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
        if (this.dragged && this.linking) this.rubber(e);
        else if (this.dragged) this.pan(-dx / rect.width, -dy / rect.height);
      }
    });
    const up = (e) => {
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
    };
    svg.addEventListener('pointerup', up);
    svg.addEventListener('pointercancel', up);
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

// The exit a place that far away suggests (0 to 3; -1 for the same place).
function compass(dx, dy) {
  if (!dx && !dy) return -1;
  if (Math.abs(dy) >= Math.abs(dx)) return dy < 0 ? 0 : 1;
  return dx > 0 ? 2 : 3;
}

// Offsets from a gap's middle, within half of it (GAP_X, GAP_Y).
const LANES = [0, 5, -5, 10, -10];
const mid = (p, q) => [(p[0] + q[0]) / 2, (p[1] + q[1]) / 2];
const centre = (p) => [p.x * CELL_W + BOX_W / 2, p.y * CELL_H + BOX_H / 2];

// The points of a line from one box to another. Neighbours (a diagonal
// one too: its line passes the corners of the other two) and rooms in a
// row or a column with nothing between them are joined straight; any
// other line leaves its box into the gap below or above it, runs along
// that gap to the gap beside the box it joins, along that to its middle
// and into it: the gaps hold no box. Lines along the same gap take lanes
// a little apart, so that each can be followed.
function route(a, b, taken, lanes) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const [ax, ay] = centre(a);
  const [bx, by] = centre(b);
  let clear = Math.abs(dx) <= 1 && Math.abs(dy) <= 1;
  if (!clear && (dx === 0 || dy === 0)) {
    clear = true;
    const n = Math.max(Math.abs(dx), Math.abs(dy));
    for (let i = 1; i < n && clear; ++i)
      clear = !taken.has(a.x + Math.sign(dx) * i + ',' + (a.y + Math.sign(dy) * i));
  }
  if (clear) return [edge([ax, ay], [bx, by], 'from'), edge([ax, ay], [bx, by], 'to')];
  const lane = (gap) => {
    const n = lanes.get(gap) || 0;
    lanes.set(gap, n + 1);
    return LANES[n % LANES.length];
  };
  const down = dy > 0;
  let gy = down ? a.y * CELL_H + BOX_H + GAP_Y : a.y * CELL_H - GAP_Y;
  gy += lane('y' + gy);
  const right = dx > 0;
  let gx = right ? b.x * CELL_W - GAP_X : b.x * CELL_W + BOX_W + GAP_X;
  gx += lane('x' + gx);
  const sy = down ? a.y * CELL_H + BOX_H : a.y * CELL_H;
  const ex = right ? b.x * CELL_W : b.x * CELL_W + BOX_W;
  return [
    [ax, sy],
    [ax, gy],
    [gx, gy],
    [gx, by],
    [ex, by],
  ];
}

// Where the straight line between two centres meets the edge of the box
// at one end.
function edge(p, q, end) {
  const [cx, cy] = end === 'from' ? p : q;
  const dx = end === 'from' ? q[0] - p[0] : p[0] - q[0];
  const dy = end === 'from' ? q[1] - p[1] : p[1] - q[1];
  const t = Math.min(
    dx ? BOX_W / 2 / Math.abs(dx) : Infinity,
    dy ? BOX_H / 2 / Math.abs(dy) : Infinity,
  );
  return [cx + dx * Math.min(t, 1), cy + dy * Math.min(t, 1)];
}

export { EXIT_WORDS };
