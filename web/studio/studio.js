// Vorlan Studio: the page's "Map" view. The map of the world beside the
// form of the chosen room, the check's findings and a text form of the map;
// "New room", and "Play from here" in the page's terminal. Loaded with the
// page; its WebAssembly module only when the view is first opened.

import { addView, startRun, page, world as played } from '../src/page.js';
import { holds, TAB } from '../src/storage.js';
import { nameProblem, unicodeToKey } from '../src/names.js';
import { TEST_BUILD } from '../src/build.js';
import { StudioWorld } from './world.js';
import { MapView, EXIT_WORDS } from './map_view.js';
import { RoomForm, el } from './room_form.js';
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

function build() {
  section.innerHTML = '';
  const bar = el('div', { class: 'studio-bar', role: 'toolbar', 'aria-label': 'Map' });
  const button = (text, fn) => {
    const b = el('button', { type: 'button' }, text);
    b.addEventListener('click', fn);
    bar.appendChild(b);
    return b;
  };
  button('Zoom in', () => view.zoom(1 / 1.25));
  button('Zoom out', () => view.zoom(1.25));
  button('Fit map', () => view.fit());
  button('New room', () => openNewRoom());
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
    el(
      'p',
      { class: 'map-help', id: 'studio-map-help' },
      'Tab to the map; the arrow keys go along the exits (Page Up and Page Down for up and down), ' +
        'Enter opens the room. + and − zoom, Shift with the arrows pans, 0 fits the map. ' +
        'Dashed lines are TAKE, LOOK and READ; red boxes are rooms that no file holds.',
    ),
  );
  const formEl = el('form', { class: 'room-form', id: 'studio-form' });
  const side = el('aside', { class: 'studio-side', 'aria-label': 'Findings and rooms' });
  side.appendChild(el('h2', {}, 'Findings'));
  side.appendChild(el('ul', { id: 'studio-findings' }));
  const details = el('details', { id: 'studio-list-box' });
  details.appendChild(el('summary', {}, 'Rooms and their exits, as a list'));
  details.appendChild(el('ul', { id: 'studio-list' }));
  details.addEventListener('toggle', () => details.open && list());
  side.appendChild(details);
  body.append(pane, formEl, side);
  section.append(bar, body, newRoomDialog());
  view = new MapView(svg, (file) => choose(keyOfFile(file)));
  form = new RoomForm(formEl, world, { saved: () => refresh(), play: (key) => playFrom(key) });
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
  if (document.getElementById('studio-list-box').open) list();
  const room = map.rooms.find((r) => r.key === chosen);
  if (room) view.select(room.file);
}

function findings() {
  const ul = document.getElementById('studio-findings');
  ul.innerHTML = '';
  const all = map.findings;
  if (!all.length) ul.appendChild(el('li', {}, 'The check finds nothing.'));
  for (const f of all) {
    const li = el('li', { class: f.severity });
    if (f.room !== null) {
      const b = el('button', { type: 'button', class: 'finding' }, f.text);
      b.dataset.room = f.room;
      if (f.line) b.dataset.line = f.line;
      b.addEventListener('click', async () => {
        const key = keyOfFile(f.room);
        if (!key) return;
        view.focusRoom(f.room);
        await choose(key, f.line && f.line <= 12 ? f.line : 1);
      });
      li.appendChild(b);
    } else {
      li.textContent = f.text;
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
      r.unreached && 'reached by nothing',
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
    maxlength: '8',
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
