// The map's picture as SVG text: the module's compass places drawn as
// boxes, the links as lines (the commands other than the exits dashed) that
// run between the boxes, never under one they do not join; the missing
// rooms marked, the start and the player's room marked. map_view.js shows
// it and takes the pointer and the keys.

export const CELL_W = 180;
export const CELL_H = 100;
export const BOX_W = 148;
export const BOX_H = 64;
// The gaps between the boxes, where the lines that pass run.
export const GAP_X = (CELL_W - BOX_W) / 2;
export const GAP_Y = (CELL_H - BOX_H) / 2;
// Characters that fit a box's width, at the monospace font's 0.6 em.
const FILE_CHARS = Math.floor((BOX_W - 12) / (14 * 0.6));
const TITLE_CHARS = Math.floor((BOX_W - 12) / (12 * 0.6));
const EXIT_KINDS = new Set(['two-way', 'one-way', 'bent', 'up-down']);

const ARROW =
  '<defs><marker id="studio-arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" ' +
  'orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z"/></marker></defs>';
const esc = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
const short = (s, n) => (s.length > n ? s.slice(0, n - 1) + '…' : s);

// The lines of the links, routed around the boxes.
function linkLines(map) {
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
  return lines;
}

// A room's box: the control holds its file name alone, which names it; the
// title and the marks beside it are its description.
function roomBox(r) {
  const cls = ['room'];
  if (r.start) cls.push('start');
  if (r.player) cls.push('player');
  if (r.unreached) cls.push('unreached');
  const marks = [r.start && '▶ start', r.player && '● you'].filter(Boolean).join(' ');
  const about = [
    r.title.trim() || 'no title',
    r.start && 'the start',
    r.player && 'you are here',
    r.unreached && 'not reachable from the start',
  ];
  return (
    `<g class="box" data-box="${esc(r.file)}" data-node="${r.id}" transform="translate(${r.x * CELL_W},${r.y * CELL_H})">` +
    `<g class="${cls.join(' ')}" data-room="${esc(r.file)}" tabindex="-1" role="button" ` +
    `aria-label="${esc(r.file)}"><desc>${esc(about.filter(Boolean).join(', '))}</desc>` +
    `<rect width="${BOX_W}" height="${BOX_H}" rx="4"/>` +
    `<text x="6" y="18" class="file">${esc(short(r.file, FILE_CHARS))}</text></g>` +
    `<text x="6" y="36" class="title" aria-hidden="true">${esc(short(r.title.trim(), TITLE_CHARS))}</text>` +
    (marks ? `<text x="6" y="54" class="marks" aria-hidden="true">${esc(marks)}</text>` : '') +
    `</g>`
  );
}

const missingBox = (m) =>
  `<g class="missing" data-missing="${esc(m.name)}" data-node="${m.id}" transform="translate(${m.x * CELL_W},${m.y * CELL_H})">` +
  `<rect width="${BOX_W}" height="${BOX_H}" rx="4"/>` +
  `<text x="6" y="18" class="file">${esc(short(m.name, FILE_CHARS))}</text>` +
  `<text x="6" y="36" class="title">no such room</text></g>`;

// The whole picture's SVG text: the lines under the boxes.
export function mapSvg(map) {
  return (
    ARROW +
    linkLines(map).join('') +
    map.rooms.map(roomBox).join('') +
    map.missing.map(missingBox).join('')
  );
}

// The exit a place that far away suggests (0 to 3; -1 for the same place).
export function compass(dx, dy) {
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
