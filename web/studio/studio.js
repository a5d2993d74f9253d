// Vorlan Studio: the page's "Map" view. The map of the world beside the
// form of the chosen room, the check's findings and a text form of the map;
// "New room", and "Play from here" in the page's terminal (the other
// changes, search and undo are in actions.js). Loaded with the page; its
// WebAssembly module only when the view is first opened.

import { addView, startRun, page, world as played } from '../src/page.js';
import { holds, TAB } from '../src/storage.js';
import { nameProblem, unicodeToKey } from '../src/names.js';
import { TEST_BUILD } from '../src/build.js';
import { ROOM_LINES, ROOM_NAME_LENGTH } from '../src/rules.js';
import { StudioWorld } from './world.js';
import { MapView, EXIT_WORDS } from './map_view.js';
import { RoomForm, el } from './room_form.js';
import { Actions } from './actions.js';
import { publish } from '../publish/publish.js';

const section = el('section', { id: 'studio', 'aria-label': 'Map', hidden: '' });
document.querySelector('main').appendChild(section);

// How many times the map was drawn and how long the last took; the test
// site shows it to the tests and the figures.
const state = { draws: 0, drawMs: null, ready: false, error: null };
if (TEST_BUILD) window.vorlanStudio = state;

let world = null;
let view = null;
let form = null;
let map = null;
let chosen = null; // the key of the room in the form
let opening = null;
let actions = null;
// What a rename could not rewrite, shown among the findings until the
// next change.
let left = [];

function build() {
  section.innerHTML = '';
  const bar = el('div', { class: 'studio-bar', role: 'toolbar', 'aria-label': 'Map' });
  const button = (text, fn, attrs = {}) => {
    const b = el('button', { type: 'button', ...attrs }, text);
    b.addEventListener('click', fn);
    bar.appendChild(b);
    return b;
  };
  button('Zoom in', () => view.zoom(1 / 1.25));
  button('Zoom out', () => view.zoom(1.25));
  button('Fit map', () => view.fit());
  button('New room', () => openNewRoom(), { id: 'studio-new-room' });
  button('Publish…', () => publish());
  const body = el('div', { class: 'studio-body' });
  const pane = el('div', { class: 'map-pane' });
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('id', 'studio-map');
  svg.setAttribute('role', 'group');
  svg.setAttribute('aria-label', 'Map of the world');
  svg.setAttribute('aria-describedby', 'studio-map-help');
  // The rooms take Tab, not the picture around them.
  svg.setAttribute('tabindex', '-1');
  pane.appendChild(svg);
  pane.appendChild(
    el('div', { class: 'map-tip', id: 'studio-tip', 'aria-hidden': 'true', hidden: '' }),
  );
  pane.appendChild(
    el(
      'p',
      { class: 'map-help', id: 'studio-map-help' },
      'Tab to the map; the arrow keys follow the exits (Page Up and Page Down for up and down), ' +
        'Enter opens the room. + and − zoom, Shift with the arrows pans, 0 fits the map. ' +
        'Drag from a room to another to connect them. Dashed lines are TAKE, LOOK and READ; ' +
        'boxes marked "no such room" are names that no file holds.',
    ),
  );
  const divider = el('div', {
    class: 'studio-divider',
    role: 'separator',
    tabindex: '0',
    'aria-orientation': 'vertical',
    'aria-label': 'Width of the map',
    'aria-controls': 'studio-side',
    'aria-valuemin': '20',
    'aria-valuemax': '90',
  });
  const formEl = el('form', { class: 'room-form', id: 'studio-form' });
  const side = el('div', { class: 'studio-side', id: 'studio-side' });
  const about = el('aside', { class: 'studio-about', 'aria-label': 'Findings and rooms' });
  about.appendChild(el('h2', { id: 'studio-findings-heading' }, 'Findings'));
  about.appendChild(
    el('ul', { id: 'studio-findings', 'aria-labelledby': 'studio-findings-heading' }),
  );
  const details = el('details', { id: 'studio-list-box' });
  details.appendChild(el('summary', {}, 'Rooms and their exits, as a list'));
  details.appendChild(el('ul', { id: 'studio-list' }));
  details.addEventListener('toggle', () => details.open && list());
  about.appendChild(details);
  side.append(formEl, about);
  body.append(pane, divider, side);
  const live = el('p', { id: 'studio-live', class: 'visually-hidden', role: 'status' });
  section.append(bar, body, live, newRoomDialog());
  view = new MapView(svg, (file) => choose(keyOfFile(file)), {
    say: (text) => say(text),
    connect: (from, to, exit) =>
      actions.one(() => actions.connect(keyOfFile(from), keyOfFile(to), exit)),
    tip: document.getElementById('studio-tip'),
  });
  form = new RoomForm(formEl, world, {
    saved: () => {
      left = [];
      return refresh();
    },
    play: (key) => playFrom(key),
  });
  actions = new Actions({
    bar,
    side: about,
    world,
    get map() {
      return map;
    },
    get form() {
      return form;
    },
    view,
    choose,
    refresh,
    say,
    setLeft: (texts) => (left = texts),
    chosenKey: () => chosen,
    unchoose: () => {
      chosen = null;
      form.clear();
    },
  });
  resizable(body, divider, side);
}

// The live region: what a key did that the screen shows only as a mark.
function say(text) {
  const live = document.getElementById('studio-live');
  live.textContent = '';
  setTimeout(() => (live.textContent = text), 30);
}

// The divider between the map and the form: dragged, or moved with the
// arrow keys; the map's share of the width.
function resizable(body, divider, side) {
  let share = 70;
  const set = (v) => {
    share = Math.min(90, Math.max(20, Math.round(v)));
    body.style.setProperty('--map-share', share + '%');
    divider.setAttribute('aria-valuenow', String(share));
    view.apply();
  };
  set(share);
  divider.addEventListener('pointerdown', (e) => {
    divider.setPointerCapture(e.pointerId);
    const move = (m) => {
      const r = body.getBoundingClientRect();
      set(((m.clientX - r.left) / r.width) * 100);
    };
    const up = () => {
      divider.removeEventListener('pointermove', move);
      divider.removeEventListener('pointerup', up);
    };
    divider.addEventListener('pointermove', move);
    divider.addEventListener('pointerup', up);
  });
  divider.addEventListener('keydown', (e) => {
    const step = { ArrowLeft: -5, ArrowRight: 5, Home: -100, End: 100 }[e.key];
    if (step === undefined) return;
    e.preventDefault();
    set(share + step);
  });
  side.dataset.share = String(share);
}

function keyOfFile(file) {
  const r = map && map.rooms.find((x) => x.file === file);
  return r ? r.key : null;
}

async function choose(key, line) {
  if (!key) return;
  chosen = key;
  const room = map.rooms.find((r) => r.key === key);
  if (room) view.select(room.file);
  await form.open(key, line);
}

// The map drawn again from the files as the store holds them now.
async function refresh() {
  await world.reload();
  map = await world.map(page.bridge.room);
  state.drawMs = view.draw(map);
  state.map = map;
  state.draws += 1;
  form.names(map.rooms.map((r) => r.file));
  findings();
  actions.steps();
  if (document.getElementById('studio-list-box').open) list();
  const room = map.rooms.find((r) => r.key === chosen);
  if (room) view.select(room.file);
}

// A finding's level in words: the check's levels before and after they
// were named problem, warning and note.
const LEVELS = { error: 'Problem', problem: 'Problem', warning: 'Warning', note: 'Note' };

function findings() {
  const ul = document.getElementById('studio-findings');
  ul.innerHTML = '';
  const all = [...left.map((text) => ({ severity: 'warning', text, room: null })), ...map.findings];
  const count = (level) => all.filter((f) => LEVELS[f.severity] === level).length;
  const words = [
    [count('Problem'), 'problem'],
    [count('Warning'), 'warning'],
    [count('Note'), 'note'],
  ].map(([n, w]) => n + ' ' + w + (n === 1 ? '' : 's'));
  document.getElementById('studio-findings-heading').textContent = 'Findings: ' + words.join(', ');
  if (!all.length) ul.appendChild(el('li', {}, 'The check finds nothing.'));
  for (const f of all) {
    const level = LEVELS[f.severity] || 'Note';
    const li = el('li', { class: 'finding-' + level.toLowerCase() });
    li.appendChild(el('strong', { class: 'level' }, level + ':'));
    li.append(' ');
    if (f.room !== null) {
      const b = el('button', { type: 'button', class: 'finding' }, f.text);
      b.dataset.room = f.room;
      if (f.line) b.dataset.line = f.line;
      b.addEventListener('click', async () => {
        const key = keyOfFile(f.room);
        if (!key) return;
        view.focusRoom(f.room);
        await choose(key, f.line && f.line <= ROOM_LINES ? f.line : 1);
      });
      li.appendChild(b);
    } else {
      li.append(f.text);
    }
    ul.appendChild(li);
  }
}

// The map as text: every room, its marks and where each of its ways leads.
function list() {
  const ul = document.getElementById('studio-list');
  ul.innerHTML = '';
  for (const r of map.rooms) {
    const li = el('li');
    const b = el('button', { type: 'button', class: 'list-room' }, r.file);
    b.addEventListener('click', () => {
      view.focusRoom(r.file);
      choose(r.key);
    });
    li.appendChild(b);
    const marks = [
      r.start && 'the start',
      r.player && 'you are here',
      r.unreached && 'not reachable from the start',
    ].filter(Boolean);
    const ways = r.ways.map((w) => {
      const how = w.exit >= 0 ? EXIT_WORDS[w.exit] : w.command;
      return how + ' to ' + (w.to === null ? w.name + ' (missing)' : w.to);
    });
    li.append(
      ': ' +
        (r.title.trim() || '(no title)') +
        (marks.length ? ' (' + marks.join(', ') + ')' : '') +
        '. ' +
        (ways.length ? ways.join('; ') + '.' : 'No ways out.'),
    );
    ul.appendChild(li);
  }
}

function newRoomDialog() {
  const d = el('dialog', { id: 'studio-new', 'aria-labelledby': 'studio-new-heading' });
  const f = el('form', { method: 'dialog' });
  f.appendChild(el('h2', { id: 'studio-new-heading' }, 'New room'));
  const name = el('input', {
    id: 'studio-new-name',
    type: 'text',
    maxlength: String(ROOM_NAME_LENGTH),
    autocomplete: 'off',
    required: '',
  });
  f.append(el('label', { for: 'studio-new-name' }, 'Name of the new room'), name);
  const dir = el('select', { id: 'studio-new-direction' });
  dir.appendChild(el('option', { value: '-1' }, 'not linked'));
  EXIT_WORDS.forEach((w, i) => dir.appendChild(el('option', { value: String(i) }, w)));
  const dirLabel = el(
    'label',
    { for: 'studio-new-direction', id: 'studio-new-direction-label' },
    'Linked from the chosen room to the',
  );
  f.append(dirLabel, dir);
  const status = el('p', { class: 'status bad', role: 'alert', id: 'studio-new-status' });
  const create = el('button', { type: 'submit', value: 'create' }, 'Create room');
  const cancel = el('button', { type: 'button' }, 'Cancel');
  cancel.addEventListener('click', () => d.close());
  f.append(status, el('div', { class: 'buttons' }));
  f.lastChild.append(create, cancel);
  f.addEventListener('submit', async (e) => {
    e.preventDefault();
    const direction = Number(dir.value);
    const from = direction >= 0 && form.room ? form.room : null;
    // Names the page would refuse in a zip or a folder are refused here too,
    // so that every world built here can be saved and opened again.
    const problem = nameProblem(unicodeToKey(name.value.trim()));
    if (problem && name.value.trim()) {
      status.textContent = 'The name ' + name.value.trim() + ' ' + problem + '.';
      return;
    }
    const answer = await world.newRoom(
      name.value,
      from && from.key,
      from && from.opened,
      from ? direction : -1,
      from ? from.version : '',
    );
    if (answer.error && !answer.created) {
      status.textContent = answer.error;
      return;
    }
    d.close();
    left = [];
    await refresh();
    view.focusRoom(answer.created);
    await choose(answer.key);
    form.say(
      answer.error ||
        'Made ' +
          answer.created +
          (from ? ', linked ' + EXIT_WORDS[direction] + ' of ' + from.file : '') +
          '.',
      !!answer.error,
    );
  });
  d.appendChild(f);
  return d;
}

function openNewRoom() {
  const d = document.getElementById('studio-new');
  document.getElementById('studio-new-name').value = '';
  document.getElementById('studio-new-status').textContent = '';
  const dir = document.getElementById('studio-new-direction');
  const label = document.getElementById('studio-new-direction-label');
  label.textContent = form.room
    ? 'Linked from ' + form.room.file + ' to the'
    : 'Linked (choose a room first)';
  dir.disabled = !form.room;
  dir.value = '-1';
  d.showModal();
}

// A run in the room, as /P starts one: the page starts again on it, and
// the run it ends saves as Q does.
function playFrom(key) {
  if (!holds(played.id)) {
    form.say('This world plays in another tab of this browser; play it there.', true);
    return;
  }
  startRun({ room: key });
}

function shown() {
  opening = opening || openStudio();
  opening
    .then(() => refresh())
    .catch((e) => {
      state.error = e.message;
      section.textContent = 'The studio could not start: ' + e.message;
    });
}

async function openStudio() {
  section.textContent = 'Loading the studio…';
  world = new StudioWorld();
  await world.open();
  if (TEST_BUILD) state.world = world;
  build();
  state.ready = true;
}

addView('map', 'Map', section, shown);
// Where the game's run went shows when the map is next drawn; the map
// follows the other tabs' and the game's writes while it is open.
let following = null;
played.onChange((c) => {
  if (c.writer === TAB || section.hidden || !state.ready || following) return;
  following = setTimeout(() => {
    following = null;
    refresh();
  }, 50);
});
