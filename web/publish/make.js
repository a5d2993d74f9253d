// A world published as one HTML file: the player (its script, its
// WebAssembly, the terminal, the zip reader) and the world in one page that
// plays when opened from a disk. The same code makes it in the studio and
// in web/publish.sh, so that both give the same bytes for the same choices.
import { zipOfWorld, crc32 } from '../src/zip.js';
import { isOwnFile, isSettings, isSystemFile, nameProblem } from '../src/names.js';
import { ROOM_LINE_LENGTH, SETTINGS_FILE } from '../src/rules.js';

// Names as the program compares them: letters in either case, trailing
// blanks no part of the name.
export const nameKey = (key) => key.replace(/ +$/, '').toUpperCase();

// The start room the world's settings name (line 2 of Vorlan.cfg), or ''.
export function startOf(files) {
  const found = [...files].find(([key]) => isSettings(key));
  if (!found) return '';
  let text = String.fromCharCode(...found[1].subarray(0, 4096));
  const eof = text.indexOf('\x1a');
  if (eof >= 0) text = text.slice(0, eof);
  // Line 1 is the counter: blanks and line ends before it, anything after
  // it on its line.
  const counter = /^[\0- ]*[^\0- ]*[^\r\n]*(\r\n?|\n)/.exec(text);
  if (!counter) return '';
  return /^[^\r\n]*/.exec(text.slice(counter[0].length))[0].slice(0, ROOM_LINE_LENGTH);
}

// The files a start may name: every file but the run's own, sorted.
export function roomChoices(files) {
  return [...files]
    .map(([key]) => key)
    .filter((key) => !isOwnFile(key) && key.length <= ROOM_LINE_LENGTH && !nameProblem(key))
    .sort((a, b) => (nameKey(a) < nameKey(b) ? -1 : nameKey(a) > nameKey(b) ? 1 : 0));
}

// The room of the world a start names, as the program finds it, or null.
export function findRoom(files, name) {
  const want = nameKey(name);
  return roomChoices(files).find((key) => nameKey(key) === want) || null;
}

// The player's copy: the author's rooms, and settings of its own (the run
// counter 1, as a new world has, and the chosen start); no log and no item
// store, so nothing of the author's runs goes with it.
export function freshWorld(files, start) {
  const out = [...files].filter(
    ([key]) => !isOwnFile(key) && !isSystemFile(key) && !nameProblem(key),
  );
  out.push([SETTINGS_FILE, Uint8Array.from('1\r\n' + start + '\r\n', (c) => c.charCodeAt(0))]);
  return out;
}

// A new version with the player's progress: their settings, log and item
// store, and the files they made themselves (not among the names of the
// version they had, oldKeys). They stay in their room while the new version
// has it; else they go to its start.
export function keepProgress(mine, oldKeys, published, start) {
  const before = new Set(oldKeys.map(nameKey));
  const merged = new Map(freshWorld(published, start).map(([k, v]) => [nameKey(k), [k, v]]));
  merged.delete(nameKey(SETTINGS_FILE));
  for (const [key, bytes] of mine)
    if (!before.has(nameKey(key)) && !isSettings(key)) merged.set(nameKey(key), [key, bytes]);
  const files = [...merged.values()];
  const settings = mine.find(([k]) => isSettings(k));
  const text = settings ? String.fromCharCode(...settings[1].subarray(0, 4096)) : '';
  const counter = /^[\0- ]*([^\0- ]+)/.exec(text);
  const at = settings ? startOf([settings]) : '';
  const room = at && findRoom(files, at) ? at : start;
  const cfg = (counter ? counter[1] : '1') + '\r\n' + room + '\r\n';
  files.push([SETTINGS_FILE, Uint8Array.from(cfg, (c) => c.charCodeAt(0))]);
  return files;
}

// An identity for a world published the first time: the same one is given
// again for each new version, so that the players' progress carries over.
export function newIdentity() {
  const bytes = crypto.getRandomValues(new Uint8Array(8));
  return 'w' + Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export const identityProblem = (id) =>
  /^[A-Za-z0-9_-]{1,64}$/.test(id)
    ? ''
    : 'An identity is 1 to 64 letters, digits, - or _ (no blanks).';

const toBase64 = (bytes) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};

const escapeHtml = (text) =>
  text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

// Script text inside <script>: nothing in it may close the element early.
function inlineScript(text, what) {
  if (/<\/script|<!--/i.test(text)) throw new Error(what + ' cannot be put inside the page');
  return '<script>\n' + text + '\n</script>\n';
}

// The files a published page is made of, as the site holds them.
export const ASSETS = {
  wasm: 'vorlan_core.wasm',
  core: 'vorlan_core.js',
  xterm: 'xterm.js',
  xtermCss: 'xterm.css',
  fflate: 'fflate.js',
  style: 'style.css',
  font: 'DejaVuSansMono.woff',
  player: 'publish/player.js',
  notices: 'publish/notices.txt',
};

// The parts read as bytes; the others are texts.
export const isBinaryAsset = (name) => name === 'wasm' || name === 'font';

// The terminal's font (style.css's Vorlan Mono) inside the page, as a page
// opened from a disk may fetch nothing beside it.
const withFont = (style, font) =>
  style.replace(
    "url('DejaVuSansMono.woff')",
    () => "url('data:font/woff;base64," + toBase64(font) + "')",
  );

const PAGE_CSS = `
#about { max-width: 60rem; margin: 0.3rem 0; }
`;

// The page itself. assets: the texts of ASSETS (isBinaryAsset's as bytes); world: the
// files of the world as the author has them; start, title, about, identity:
// the author's choices. Returns {html (a string), version}.
export function publishedHtml(assets, { world, start, title, about, identity }) {
  const files = freshWorld(world, start);
  const zip = zipOfWorld(files);
  // The version: the world's own bytes, so that the same world published
  // again is no new version, and any change of it is.
  const version = crc32(zip).toString(16).padStart(8, '0') + '-' + zip.length.toString(16);
  const data = JSON.stringify({ identity, version, start }).replace(/</g, '\\u003c');
  const wasm = fflate.deflateSync(assets.wasm, { level: 9 });
  const notices = assets.notices.replace(/--/g, '- -');
  const html = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="Vorlan">
<title>${escapeHtml(title)}</title>
<link rel="icon" href="data:,">
<style>
${assets.xtermCss}
${withFont(assets.style, assets.font)}
${PAGE_CSS}</style>
</head>
<body>
<a class="skip" href="#terminal">Skip to the game</a>
<header>
  <h1>${escapeHtml(title)}</h1>
</header>
${about ? '<p id="about">' + escapeHtml(about) + '</p>\n' : ''}<p id="intro">Walk with N, S, E, W, U and D; type <kbd>H</kbd> for the commands, <kbd>Q</kbd> to
stop. Your progress stays in this browser, for this world alone. Keyboard: <kbd>Esc</kbd> then
<kbd>Tab</kbd> leaves the terminal.</p>
<div id="message" role="alert" hidden><p id="message-text"></p></div>
<main>
<section id="view-play" aria-label="Play">
  <div class="toolbar" role="toolbar" aria-label="Game">
    <button id="start-over" type="button">Start over</button>
    <button id="transcript" type="button">Download transcript</button>
    <span class="group" role="group" aria-label="Text size">
      <button id="smaller" type="button">Smaller</button>
      <button id="larger" type="button">Larger</button>
      <button id="fit" type="button">Fit width</button>
    </span>
    <label><input id="sound" type="checkbox" checked> Sound</label>
    <label><input id="announce" type="checkbox" checked> Announce new text (screen readers)</label>
  </div>
  <div class="game">
    <div id="frame"><div id="terminal"></div></div>
  </div>
  <div id="announcer" class="visually-hidden" role="log" aria-live="polite" aria-label="Game text"></div>
</section>
</main>
<script type="application/json" id="vorlan-world">${data}</script>
<script type="text/plain" id="vorlan-world-zip">${toBase64(zip)}</script>
<script type="text/plain" id="vorlan-wasm">${toBase64(wasm)}</script>
${inlineScript(assets.xterm, 'xterm.js')}${inlineScript(assets.fflate, 'fflate.js')}${inlineScript(
    assets.core,
    'vorlan_core.js',
  )}${inlineScript(assets.player, 'the player')}<!--
${notices}
-->
</body>
</html>
`;
  return { html, version };
}

// A site for a web host: the page as index.html, with the notices of the
// libraries in it.
export function siteZip(html, assets) {
  return zipOfWorld([
    ['index.html', new TextEncoder().encode(html)],
    ['NOTICES.txt', new TextEncoder().encode(assets.notices)],
  ]);
}
