// The map as SVG: the module's compass places drawn as boxes, the links as
// lines (the commands other than the exits dashed), the missing rooms red,
// the start and the player's room marked. Pans and zooms by mouse, touch
// and keys; each room is a focusable control named by its file name, and
// the arrow keys go from a room to the room its exit that way leads to.

const NS = 'http://www.w3.org/2000/svg';
const CELL_W = 170;
const CELL_H = 90;
const BOX_W = 136;
const BOX_H = 50;
// Below this many pixels a unit, a box's text is too small to read.
const MIN_SCALE = 0.75;
const EXIT_WORDS = ['north', 'south', 'east', 'west', 'up', 'down'];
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
  constructor(svg, onChoose) {
    this.svg = svg;
    this.onChoose = onChoose;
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
    const centre = (p) => [p.x * CELL_W + BOX_W / 2, p.y * CELL_H + BOX_H / 2];
    const lines = [];
    for (const e of map.edges) {
      const a = map.nodes[e.from];
      const b = map.nodes[e.to];
      if (a === b) continue;
      const dashed = !EXIT_KINDS.has(e.kind);
      const cls = (dashed ? 'link dashed' : 'link') + (e.missing ? ' to-missing' : '');
      const [x1, y1] = centre(a);
      let [x2, y2] = centre(b);
      // One way has an arrow, at the edge of the box it leads to; an exit
      // whose rooms could not sit side by side bends.
      const oneWay = e.back === null;
      const arrow = oneWay ? ' marker-end="url(#studio-arrow)"' : '';
      const bends = !dashed && !e.straight && x1 !== x2 && y1 !== y2;
      if (oneWay) {
        const dx = bends ? 0 : x2 - x1;
        const dy = y2 - y1;
        const t = Math.min(
          dx ? BOX_W / 2 / Math.abs(dx) : Infinity,
          dy ? BOX_H / 2 / Math.abs(dy) : Infinity,
        );
        if (t < 1) [x2, y2] = [x2 - dx * t, y2 - dy * t];
      }
      if (bends)
        lines.push(
          `<polyline class="${cls}" points="${x1},${y1} ${x2},${y1} ${x2},${y2}" fill="none"${arrow}/>`,
        );
      else lines.push(`<line class="${cls}" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}"${arrow}/>`);
      if (e.kind === 'up-down')
        lines.push(
          `<text class="link-label" x="${(x1 + x2) / 2 + 4}" y="${(y1 + y2) / 2 - 4}">${esc(e.label.join(' '))}</text>`,
        );
    }
    const boxes = [];
    for (const r of map.rooms) {
      const cls = ['room'];
      if (r.start) cls.push('start');
      if (r.player) cls.push('player');
      if (r.unreached) cls.push('unreached');
      const x = r.x * CELL_W;
      const y = r.y * CELL_H;
      const marks = (r.start ? ' ▶ start' : '') + (r.player ? ' ● you' : '');
      // The control holds its file name alone, which names it; the title and
      // the marks beside it are its description.
      const about = [
        r.title.trim() || 'no title',
        r.start && 'the start',
        r.player && 'you are here',
      ];
      const file = short(r.file, 20);
      boxes.push(
        `<g class="box" data-box="${esc(r.file)}" transform="translate(${x},${y})">` +
          `<g class="${cls.join(' ')}" data-room="${esc(r.file)}" tabindex="-1" role="button" ` +
          `aria-label="${esc(r.file)}"><desc>${esc(about.filter(Boolean).join(', '))}</desc>` +
          `<rect width="${BOX_W}" height="${BOX_H}" rx="4"/>` +
          `<text x="6" y="18" class="file">${esc(file)}</text></g>` +
          `<text x="${6 + (file.length + 1) * 8}" y="18" class="marks" aria-hidden="true">${esc(marks.trim())}</text>` +
          `<text x="6" y="38" class="title" aria-hidden="true">${esc(short(r.title.trim(), 22))}</text></g>`,
      );
    }
    for (const m of map.missing) {
      boxes.push(
        `<g class="missing" data-missing="${esc(m.name)}" transform="translate(${m.x * CELL_W},${m.y * CELL_H})">` +
          `<rect width="${BOX_W}" height="${BOX_H}" rx="4"/>` +
          `<text x="6" y="18" class="file">${esc(short(m.name, 20))}</text>` +
          `<text x="6" y="38" class="title">no such room</text></g>`,
      );
    }
    this.layer.innerHTML = ARROW + lines.join('') + boxes.join('');
    // One room takes Tab at a time; the arrow keys reach the others.
    const first =
      this.layer.querySelector('g.room.player') ||
      this.layer.querySelector('g.room.start') ||
      this.layer.querySelector('g.room');
    if (first) first.setAttribute('tabindex', '0');
    if (!this.fitted) this.firstView(first && this.rooms.get(first.dataset.room));
    this.fitted = true;
    return performance.now() - t0;
  }

  element(file) {
    return this.layer.querySelector(`g.room[data-room="${CSS.escape(file)}"]`);
  }

  // Gives the room the focus and the map's one Tab stop, and shows it.
  focusRoom(file) {
    const g = this.element(file);
    if (!g) return;
    for (const other of this.layer.querySelectorAll('g.room[tabindex="0"]'))
      other.setAttribute('tabindex', '-1');
    g.setAttribute('tabindex', '0');
    g.focus({ preventScroll: true });
    this.show(this.rooms.get(file));
  }

  select(file) {
    for (const g of this.layer.querySelectorAll('g.room.chosen')) g.classList.remove('chosen');
    const g = this.element(file);
    if (g) g.classList.add('chosen');
  }

  // Moves the view so that the place is inside it.
  show(p) {
    if (!p) return;
    const x = p.x * CELL_W;
    const y = p.y * CELL_H;
    const v = this.view;
    if (x < v.x || y < v.y || x + BOX_W > v.x + v.w || y + BOX_H > v.y + v.h) {
      v.x = x + BOX_W / 2 - v.w / 2;
      v.y = y + BOX_H / 2 - v.h / 2;
      this.apply();
    }
  }

  // The whole map when its boxes can be read so; else the part around the
  // room, at the smallest scale that can be read.
  firstView(room) {
    this.fit();
    const rect = this.svg.getBoundingClientRect();
    if (!room || !rect.width || rect.width / this.view.w >= MIN_SCALE) return;
    const w = rect.width / MIN_SCALE;
    const h = (w * rect.height) / rect.width;
    this.view = {
      x: room.x * CELL_W + BOX_W / 2 - w / 2,
      y: room.y * CELL_H + BOX_H / 2 - h / 2,
      w,
      h,
    };
    this.apply();
  }

  fit() {
    const all = [...this.map.rooms, ...this.map.missing];
    if (!all.length) return;
    const xs = all.map((p) => p.x);
    const ys = all.map((p) => p.y);
    const x0 = Math.min(...xs) * CELL_W - 20;
    const y0 = Math.min(...ys) * CELL_H - 20;
    const w = (Math.max(...xs) + 1) * CELL_W - x0;
    const h = (Math.max(...ys) + 1) * CELL_H - y0;
    const rect = this.svg.getBoundingClientRect();
    const aspect = rect.width && rect.height ? rect.width / rect.height : 1.6;
    const vw = Math.max(w, h * aspect, 400);
    this.view = { x: x0 - (vw - w) / 2, y: y0 - (vw / aspect - h) / 2, w: vw, h: vw / aspect };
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

  apply() {
    const v = this.view;
    this.svg.setAttribute('viewBox', `${v.x} ${v.y} ${v.w} ${v.h}`);
  }

  // The room an arrow leads to from a room: its exit that way, else the
  // nearest room that lies that way on the map.
  neighbour(file, exit) {
    const r = this.rooms.get(file);
    const way = r.ways.find((w) => w.exit === exit && w.to !== null);
    if (way) return way.to;
    const [dx, dy] = [
      [0, -1],
      [0, 1],
      [1, 0],
      [-1, 0],
      [1, -1],
      [-1, 1],
    ][exit];
    let best = null;
    let bestD = Infinity;
    for (const o of this.map.rooms) {
      const ox = o.x - r.x;
      const oy = o.y - r.y;
      if (ox * dx + oy * dy <= 0) continue;
      const d = ox * ox + oy * oy;
      if (d < bestD) {
        bestD = d;
        best = o.file;
      }
    }
    return best;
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
        const to = this.neighbour(g.dataset.room, ARROW_EXIT[e.key]);
        if (to) this.focusRoom(to);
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
      if (g) this.show(this.rooms.get(g.dataset.room));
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
    svg.addEventListener('pointerdown', (e) => {
      this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
      this.dragged = false;
      this.moved = 0;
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
        if (this.dragged) this.pan(-dx / rect.width, -dy / rect.height);
      }
    });
    const up = (e) => this.pointers.delete(e.pointerId);
    svg.addEventListener('pointerup', up);
    svg.addEventListener('pointercancel', up);
  }
}

export { EXIT_WORDS };
