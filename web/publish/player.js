// The player of a published world (make.js puts it, bundled, inside the
// page): the world and the WebAssembly come in the page itself, so nothing
// is fetched and the page plays from a disk. The player's progress is kept
// in this browser under the world's identity, in the storage the page's own
// worlds use (journal, lock and all), apart from the page's library.
import { Screen } from '../src/terminal.js';
import { ScreenText } from '../src/screen_text.js';
import { Bridge } from '../src/bridge.js';
import { download, wireScreenControls } from '../src/controls.js';
import { keyToBytes } from '../src/names.js';
import { worldFromZip, WorldError } from '../src/zip.js';
import * as storage from '../src/storage.js';
import { ask, confirmAction } from '../src/dialog.js';
import { freshWorld, keepProgress } from './make.js';

const $ = (id) => document.getElementById(id);
const data = JSON.parse($('vorlan-world').textContent);
const id = 'vorlan published ' + data.identity;
// What this browser has of the world: {version, keys: the files of that version}.
const META = id;
const params = new URLSearchParams(location.search);
const waitScale = params.has('waitscale') ? Number(params.get('waitscale')) : 1;

const fromBase64 = (text) => Uint8Array.from(atob(text.trim()), (c) => c.charCodeAt(0));

const screen = new Screen($('terminal'), $('announcer'));
const bridge = new Bridge(screen, id, { waitScale, sound: () => $('sound').checked });
// The live region: what the screen newly says, as the page's text view reads it.
new ScreenText(screen);

function say(text) {
  $('message-text').textContent = text;
  $('message').hidden = !text;
}

function readMeta() {
  try {
    return JSON.parse(localStorage.getItem(META)) || null;
  } catch {
    return null;
  }
}

// The files to play, and the names of the published version's own: the
// player's rooms are those not among them.
async function takeVersion(files, published) {
  await storage.replaceFiles(id, files);
  const keys = published.map(([k]) => k);
  localStorage.setItem(META, JSON.stringify({ version: data.version, keys }));
}

// The files to play: the world as this browser has it, the published one
// on a first visit, and on a new version what the player chooses.
async function worldToPlay(published) {
  const meta = readMeta();
  const mine = await storage.readFiles(id);
  if (!meta || mine.length === 0) {
    await takeVersion(freshWorld(published, data.start), published);
  } else if (meta.version !== data.version) {
    const answer = await ask({
      title: 'This world has changed',
      text:
        'A new version of this world has come out since you last played. Keep your progress ' +
        '(you stay in your room when the new version still has it, else you go to its start), ' +
        'or start over in the new version.',
      actions: [{ label: 'Start over', value: 'over' }],
      cancel: 'Keep my progress',
    });
    await takeVersion(
      answer
        ? freshWorld(published, data.start)
        : keepProgress(mine, meta.keys || [], published, data.start),
      published,
    );
  }
  return storage.readFiles(id);
}

async function startOver() {
  const sure = await confirmAction({
    title: 'Start over',
    text: 'Start this world again from its beginning? Your progress in it is lost.',
    action: 'Start over',
  });
  if (!sure) return;
  bridge.closing = true; // the run's last writes must not reach the new start
  await storage.deleteWorld(id);
  localStorage.removeItem(META);
  location.reload();
}

function wire() {
  $('start-over').onclick = startOver;
  wireScreenControls(screen, bridge, download, 'transcript.txt');
  // The run saves as Q does when the page goes (see page.js).
  const discards = matchMedia('(pointer: coarse)').matches;
  window.addEventListener('pagehide', () => bridge.endInput());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      if (discards) bridge.endInput();
    } else {
      bridge.resumeInput();
    }
  });
  window.addEventListener('pageshow', (e) => e.persisted && bridge.resumeInput());
  // The time to the first prompt, for whoever measures the page.
  const reading = bridge.host.reading;
  bridge.host.reading = (what) => {
    reading(what);
    if (!performance.getEntriesByName('vorlan first prompt').length)
      performance.mark('vorlan first prompt');
  };
}

async function start() {
  wire();
  screen.open();
  screen.focus();
  await storage.holdWorld(id, () =>
    say(
      'This world is open in another tab of this browser. It plays here once that tab is closed.',
    ),
  );
  say('');
  const { files } = await worldFromZip(fromBase64($('vorlan-world-zip').textContent));
  const world = await worldToPlay([...files]);
  bridge.host.files = world.map(([key, bytes]) => [keyToBytes(key), bytes]);
  screen.focus();
  await window.createVorlan({
    vorlanHost: bridge.host,
    wasmBinary: fflate.inflateSync(fromBase64($('vorlan-wasm').textContent)),
    print: console.log,
    printErr: console.warn,
  });
}

start().catch((e) =>
  say(e instanceof WorldError ? e.message : 'The page could not start: ' + e.message),
);
