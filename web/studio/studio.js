// Vorlan Studio: the page's "Map" view, an addon of the page. The map of
// the world beside the form of the chosen room, the check's findings and a
// text form of the map; "Play from here" in the page's terminal ("New
// room" is in new_room.js, the other changes, search and undo in
// actions.js). The page calls activate(page) once it has started; the
// studio's WebAssembly module loads only when the view is first opened.
// It reaches the page through the API given to activate alone.

import { TEST_BUILD } from '../src/build.js';
import { ROOM_LINES } from '../src/rules.js';
import { StudioWorld } from './world.js';
import { MapView, EXIT_WORDS } from './map_view.js';
import { RoomForm, el } from './room_form.js';
import { Actions } from './actions.js';
import { layOut, barButton, resizable } from './studio_layout.js';
import { newRoomDialog, openNewRoom } from './new_room.js';
import { publish } from '../publish/publish.js';

/**
 * What the studio takes of the page (HACKING.md's web section: the API for
 * other views): page.js's exports.
 *
 * @typedef {object} PageApi
 * @property {(name: string, label: string, section: HTMLElement, shown?: () => void) => void} addView
 * @property {(name: string) => void} removeView
 * @property {(run?: {world?: string, room?: string | null}) => void} startRun
 * @property {PlayedWorld} world
 * @property {(text: string, actions?: Array<[string, (() => void) | string]>) => void} showMessage
 * @property {{bridge: {room: string | null}, download: (bytes: Uint8Array, name: string, type: string) => void}} page
 */

/**
 * The world being played, as the page lends it.
 *
 * @typedef {object} PlayedWorld
 * @property {string} id
 * @property {string} writer the writer named in the changes this tab's writes make
 * @property {() => boolean} held whether this tab holds the world's lock
 * @property {() => object | null} info its entry in Your worlds
 * @property {(changes: object) => void} update changes its entry
 * @property {() => Promise<Array<[string, Uint8Array, number | null]>>} files
 * @property {(key: string, data: Uint8Array | null, how?: {expect?: Uint8Array | null}) => Promise<number>} write
 * @property {(fn: (change: {writer?: string}) => void) => () => void} onChange
 */

// How many times the map was drawn and how long the last took; the test
// site shows it to the tests and the figures.
let state = null;
/** @type {PageApi | null} */
let api = null;
let section = null;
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
let following = null;
let unfollow = null;

/**
 * Adds the Map view to the page.
 *
 * @param {PageApi} page
 */
export function activate(page) {
  if (api) return;
  api = page;
  state = { draws: 0, drawMs: null, ready: false, error: null };
  if (TEST_BUILD) window.vorlanStudio = state;
  section = el('section', { id: 'studio', 'aria-label': 'Map', hidden: '' });
  document.querySelector('main').appendChild(section);
  api.addView('map', 'Map', section, shown);
  // Where the game's run went shows when the map is next drawn; the map
  // follows the other tabs' and the game's writes while it is open.
  unfollow = api.world.onChange((c) => {
    if (c.writer === api.world.writer || section.hidden || !state.ready || following) return;
    following = setTimeout(() => {
      following = null;
      refresh();
    }, 50);
  });
}

// Takes the view, its keys and its module out of the page.
export function dispose() {
  if (!api) return;
  unfollow();
  clearTimeout(following);
  if (actions) actions.dispose();
  api.removeView('map');
  section.remove();
  if (TEST_BUILD && window.vorlanStudio === state) delete window.vorlanStudio;
  api = section = world = view = form = map = chosen = opening = actions = null;
  following = unfollow = null;
  left = [];
}

function build() {
  const parts = layOut(section, () => list());
  const { bar } = parts;
  barButton(bar, 'Zoom in', () => view.zoom(1 / 1.25));
  barButton(bar, 'Zoom out', () => view.zoom(1.25));
  barButton(bar, 'Fit map', () => view.fit());
  barButton(bar, 'New room', () => openNewRoom(form), { id: 'studio-new-room' });
  barButton(bar, 'Publish…', () => publish(api));
  view = new MapView(parts.svg, (file) => choose(keyOfFile(file)), {
    say: (text) => say(text),
    connect: (from, to, exit) =>
      actions.one(() => actions.connect(keyOfFile(from), keyOfFile(to), exit)),
    tip: parts.tip,
  });
  form = new RoomForm(parts.formEl, world, {
    saved: () => {
      left = [];
      return refresh();
    },
    play: (key) => playFrom(key),
  });
  actions = new Actions(studioParts(parts));
  section.appendChild(newRoomDialog(studioParts(parts)));
  resizable(parts.body, parts.divider, parts.side, () => view.apply());
}

// What the actions and New room reach of the studio.
function studioParts({ bar, about }) {
  return {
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
  };
}

// The live region: what a key did that the screen shows only as a mark.
function say(text) {
  const live = document.getElementById('studio-live');
  live.textContent = '';
  setTimeout(() => (live.textContent = text), 30);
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
  if (!world) return;
  await world.reload();
  map = await world.map(api.page.bridge.room);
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

function findingItem(f) {
  const level = LEVELS[f.severity] || 'Note';
  const li = el('li', { class: 'finding-' + level.toLowerCase() });
  li.appendChild(el('strong', { class: 'level' }, level + ':'));
  li.append(' ');
  if (f.room === null) {
    li.append(f.text);
    return li;
  }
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
  return li;
}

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
  for (const f of all) ul.appendChild(findingItem(f));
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

// A run in the room, as /P starts one: the page starts again on it, and
// the run it ends saves as Q does.
function playFrom(key) {
  if (!api.world.held()) {
    form.say('This world plays in another tab of this browser; play it there.', true);
    return;
  }
  api.startRun({ room: key });
}

function shown() {
  opening = opening || openStudio();
  const at = section;
  opening
    .then(() => refresh())
    .catch((e) => {
      if (section !== at) return;
      state.error = e.message;
      section.textContent = 'The studio could not start: ' + e.message;
    });
}

async function openStudio() {
  section.textContent = 'Loading the studio…';
  const w = new StudioWorld(api.world);
  await w.open();
  if (!api) return; // disposed meanwhile
  world = w;
  if (TEST_BUILD) state.world = world;
  build();
  state.ready = true;
}
