// The page: the views (Play, Your worlds, and those others add), the world
// being played, its lock, its published original, and the page's API for
// other views (HACKING.md's web section describes it). Importing it starts
// nothing: main.js, the page's entry, calls open(), openScreen() and play().
import { Screen } from './terminal.js';
import { Bridge } from './bridge.js';
import { TextView } from './text_view.js';
import { download, wireScreenControls } from './controls.js';
import { keyToBytes, showName } from './names.js';
import { WorldError, worldFromZip, LIMITS } from './zip.js';
import * as storage from './storage.js';

const params = new URLSearchParams(location.search);
const publishedParam = params.get('world');
const publishedUrl = publishedParam ? new URL(publishedParam, location.href).href : null;
// Tests shorten the program's waits; 1 is the program's own timing.
const waitScale = params.has('waitscale') ? Number(params.get('waitscale')) : 1;
const CURRENT = 'vorlan current';
const RUN_PARAMS = 'vorlan run params';

const $ = (id) => document.getElementById(id);

// ---- messages ----

// Shows text, with buttons: [[label, fn]] (a link when fn is a string).
export function showMessage(text, actions = []) {
  $('message-text').textContent = text;
  const box = $('message-actions');
  box.replaceChildren();
  for (const [label, act] of actions) {
    const el = document.createElement(typeof act === 'string' ? 'a' : 'button');
    el.textContent = label;
    if (typeof act === 'string') el.href = act;
    else {
      el.type = 'button';
      el.onclick = act;
    }
    box.appendChild(el);
  }
  $('message').hidden = !text;
}

export const worldError = (e, what) =>
  e instanceof WorldError ? e.message : 'The ' + what + ' could not be read: ' + e.message;

// ---- views ----

const viewList = new Map();

// A view: a button in the header and a section of the page; `shown` is
// called each time it comes to the front. The page's own are "play" and
// "library".
export function addView(name, label, section, shown = () => {}) {
  let button = document.querySelector('nav [data-view="' + name + '"]');
  if (!button) {
    button = document.createElement('button');
    button.type = 'button';
    button.dataset.view = name;
    button.textContent = label;
    document.querySelector('header nav').appendChild(button);
  }
  button.onclick = () => showView(name);
  viewList.set(name, { button, section, shown });
}

// Takes a view that addView added out of the page (an addon's dispose).
export function removeView(name) {
  const v = viewList.get(name);
  if (!v) return;
  if (!v.section.hidden) showView('play');
  v.button.remove();
  viewList.delete(name);
}

export function showView(name) {
  for (const [n, v] of viewList) {
    v.section.hidden = n !== name;
    v.button.setAttribute('aria-pressed', String(n === name));
  }
  const v = viewList.get(name);
  if (v) v.shown();
}

// ---- the world played ----

export function currentWorldId() {
  const list = storage.libraryWithOwnWorld();
  if (publishedUrl) return storage.publishedId(publishedUrl);
  const chosen = localStorage.getItem(CURRENT);
  if (list.some((w) => w.id === chosen)) return chosen;
  return (list.find((w) => !w.published) || list[0]).id;
}

// The running game's parts, there once open() has made them.
export const page = {
  screen: null,
  bridge: null,
  textView: null,
  worldId: null,
  publishedUrl,
  download,
};
let worldId = null;
let screen = null;
let bridge = null;

// Opens a world of the library: the page starts again on it, a run in the
// chosen room when room is given (as /P does on the command line).
export function startRun({ world = worldId, room = null } = {}) {
  if (room) sessionStorage.setItem(RUN_PARAMS, '/P ' + room);
  localStorage.setItem(CURRENT, world);
  const url = new URL(location.href);
  url.searchParams.delete('world');
  const w = storage.findWorld(world);
  if (w && w.published) url.searchParams.set('world', w.published);
  location.href = url.href;
}

// The files of the world being played, read and written through the same
// storage layer as the game: a write is journalled, committed, and seen by
// the running game's disk before its next read.
export const world = {
  get id() {
    return worldId;
  },
  // The writer that this tab's world.write names in its changes.
  writer: storage.TAB,
  // Whether this tab holds the world's lock (it plays the world).
  held: () => storage.holds(worldId),
  info: () => storage.findWorld(worldId),
  // Changes the world's entry in Your worlds (its name, its published identity).
  update: (changes) => storage.updateWorld(worldId, changes),
  files: () => storage.readFiles(worldId),
  write: (key, data, { expect } = {}) => storage.writeFile(worldId, key, data, { expect }),
  onChange: (fn) => storage.onChange((c) => c.world === worldId && fn(c)),
};

export { download };

function showWorldName() {
  const w = storage.findWorld(worldId);
  const name = w ? w.name : 'World';
  $('world-name').textContent = name;
  document.title = name + ' – Vorlan';
}

// ---- published worlds ----

async function fetchPublished(stored) {
  const headers = {};
  if (stored && stored.etag) headers['If-None-Match'] = stored.etag;
  if (stored && stored.modified) headers['If-Modified-Since'] = stored.modified;
  const reply = await fetch(publishedUrl, { headers, cache: 'no-store' });
  if (reply.status === 304) return null;
  if (!reply.ok)
    throw new WorldError(
      'The world ' + publishedParam + ' could not be fetched (' + reply.status + ').',
    );
  const length = Number(reply.headers.get('Content-Length') || 0);
  if (length > LIMITS.zipBytes)
    throw new WorldError(
      'The world ' + publishedParam + ' is larger than ' + LIMITS.zipBytes / (1 << 20) + ' MiB.',
    );
  const { files } = await worldFromZip(new Uint8Array(await reply.arrayBuffer()));
  return { files, etag: reply.headers.get('ETag'), modified: reply.headers.get('Last-Modified') };
}

const sameVersion = (w, got) =>
  (got.etag && got.etag === w.etag) || (!got.etag && got.modified && got.modified === w.modified);

// A visitor who played the world before is offered its new version; their
// copy stays (and is kept in the library when they take the new one).
async function offerUpdate() {
  const w = storage.findWorld(worldId);
  let got;
  try {
    got = await fetchPublished(w);
  } catch {
    return; // offline, or gone: the visitor's copy plays on
  }
  if (!got || sameVersion(w, got)) return;
  showMessage(
    'A new version of ' + w.name + ' has been published. Your copy plays until you take it.',
    [
      [
        'Play the new version (your copy is kept in Your worlds)',
        async () => {
          const old = await storage.readFiles(worldId);
          const copy = storage.addWorld({ name: w.name + ' (your copy)' });
          await storage.replaceFiles(copy, old);
          bridge.closing = true;
          await storage.replaceFiles(worldId, got.files);
          storage.updateWorld(worldId, { etag: got.etag, modified: got.modified });
          location.reload();
        },
      ],
      ['Keep playing my copy', () => showMessage('')],
    ],
  );
}

async function firstVisitOfPublished() {
  const got = await fetchPublished(null);
  storage.addWorld({ id: worldId, name: publishedParam, published: publishedUrl });
  await storage.replaceFiles(worldId, got.files);
  storage.updateWorld(worldId, { etag: got.etag, modified: got.modified });
}

// ---- the page going away: the run saves, and resumes on the next visit ----

// A phone or a tablet may discard a hidden page without a pagehide, so
// there hiding the page saves too; on a computer, where a hidden tab is
// kept, switching tabs leaves a half-answered dialogue alone.
function wireLifecycle() {
  const discards = matchMedia('(pointer: coarse)').matches;
  window.addEventListener('pagehide', () => bridge.endInput());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      if (discards) bridge.endInput();
    } else {
      bridge.resumeInput();
    }
  });
  window.addEventListener('pageshow', (e) => {
    if (e.persisted) bridge.resumeInput();
  });
}

// ---- start ----

function wirePlay() {
  // page.download at each click: the test hook replaces it to see downloads.
  wireScreenControls(screen, bridge, (...a) => page.download(...a), 'vorlan-transcript.txt');
  bridge.onRoom = (key) => ($('room').textContent = key === null ? '–' : showName(key));
}

// Entries of the list of worlds that could not be read are put aside by
// storage.js; the player is told once.
export function reportLeftOut() {
  const n = storage.takeLeftOut();
  if (n)
    showMessage(
      (n === 1 ? 'One entry' : n + ' entries') +
        ' of the list of your worlds could not be read and ' +
        (n === 1 ? 'was' : 'were') +
        ' left out; the other worlds are shown. The entries are kept in this browser under "vorlan worlds unreadable".',
    );
}

// The world to play, the game's parts (page.screen, page.bridge,
// page.textView) and the Play view; nothing runs yet.
export function open() {
  worldId = currentWorldId();
  screen = new Screen($('terminal'), $('announcer'));
  bridge = new Bridge(screen, worldId, { waitScale, sound: () => $('sound').checked });
  Object.assign(page, { screen, bridge, textView: new TextView(screen, bridge), worldId });
  addView('play', 'Play', $('view-play'), () => screen.fit());
  wirePlay();
  wireLifecycle();
}

// The terminal, once its font is there (it measures its cells), and the
// text view.
export async function openScreen() {
  await document.fonts.load('16px "Vorlan Mono"').catch(() => {});
  screen.open();
  page.textView.wire();
  page.textView.focus();
}

// The world's lock, its files (a published world's fetched on the first
// visit), then the program.
export async function play() {
  showWorldName();
  // A rename, here or in another tab, shows at once.
  storage.onChange((c) => c.library && showWorldName());
  await storage.holdWorld(worldId, () =>
    showMessage(
      'This world is open in another tab of this browser. It plays here once that tab is closed; ' +
        'meanwhile Your worlds can open or add another.',
    ),
  );
  showMessage('');
  reportLeftOut();
  if (!publishedUrl) localStorage.setItem(CURRENT, worldId);
  if (publishedUrl && !storage.findWorld(worldId)) {
    try {
      await firstVisitOfPublished();
    } catch (e) {
      storage.updateWorld(worldId, {});
      const text = worldError(e, 'world ' + publishedParam);
      showMessage(text, [['Back to your worlds', otherWorldUrl()]]);
      screen.write(text, text);
      return;
    }
  } else if (publishedUrl) {
    offerUpdate();
  }
  showWorldName();
  const files = await storage.readFiles(worldId);
  bridge.host.files = files.map(([key, data]) => [keyToBytes(key), data]);
  bridge.host.params = sessionStorage.getItem(RUN_PARAMS) || '';
  sessionStorage.removeItem(RUN_PARAMS);
  await window.createVorlan({
    vorlanHost: bridge.host,
    print: console.log,
    printErr: console.warn,
  });
}

export function otherWorldUrl() {
  const url = new URL(location.href);
  url.searchParams.delete('world');
  return url.href;
}
