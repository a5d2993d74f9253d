// "Publish…": the world being played as one HTML file that plays when
// opened, or as a site .zip for a web host. The author chooses the start
// room, the title and a line about the world; the identity stays with the
// world (in its entry of Your worlds), so that publishing again makes a new
// version of the same world for its players. The studio calls it with the
// page's API it was given.
import { showName } from '../src/names.js';
import { ask } from '../src/dialog.js';
import {
  ASSETS,
  isBinaryAsset,
  publishedHtml,
  siteZip,
  startOf,
  roomChoices,
  findRoom,
  newIdentity,
  identityProblem,
} from './make.js';

// The player's parts, from the site the page came from (the service
// worker keeps them for offline use).
async function assets() {
  const out = {};
  for (const [name, file] of Object.entries(ASSETS)) {
    const reply = await fetch(new URL('../' + file, import.meta.url));
    if (!reply.ok) throw new Error(file + ' could not be read (' + reply.status + ')');
    out[name] = isBinaryAsset(name)
      ? new Uint8Array(await reply.arrayBuffer())
      : await reply.text();
  }
  return out;
}

const fileName = (title, ext) =>
  (title.replace(/[^A-Za-z0-9._ -]+/g, '_').trim() || 'vorlan-world') + ext;

// api: the page's API (page.js's exports): world, showMessage, page.download.
export async function publish(api) {
  const { world, showMessage, page } = api;
  const files = await world.files();
  const rooms = roomChoices(files);
  if (rooms.length === 0) {
    showMessage('This world has no room to start in yet.');
    return;
  }
  const info = world.info() || { name: 'World' };
  const start = findRoom(files, startOf(files)) || rooms[0];
  const answer = await ask({
    title: 'Publish',
    text:
      'One HTML file plays when it is opened, from a disk or a web site; a site .zip has it as ' +
      'index.html, for a web host. Players start fresh: none of your own runs goes with it.',
    fields: [
      {
        name: 'start',
        label: 'Start room',
        value: start,
        options: rooms.map((k) => [k, showName(k)]),
      },
      {
        name: 'title',
        label: 'Title',
        value: info.publishedTitle || info.name,
        check: (v) => (v.trim() ? '' : 'The page needs a title.'),
      },
      { name: 'about', label: 'About the world (who made it, and when)', value: info.about || '' },
      {
        name: 'identity',
        label: 'Identity (keep it for every new version)',
        value: info.identity || newIdentity(),
        check: identityProblem,
      },
    ],
    actions: [
      { label: 'Make the HTML file', value: 'html' },
      { label: 'Make the site .zip', value: 'site' },
    ],
  });
  if (!answer) return;
  const { start: room, identity } = answer.values;
  const title = answer.values.title.trim();
  const about = answer.values.about.trim();
  world.update({ identity, publishedTitle: title, about });
  let parts;
  try {
    parts = await assets();
  } catch (e) {
    showMessage('The player could not be put together: ' + e.message);
    return;
  }
  const { html } = publishedHtml(parts, { world: files, start: room, title, about, identity });
  if (answer.action === 'site')
    page.download(siteZip(html, parts), fileName(title, '.zip'), 'application/zip');
  else
    page.download(
      new TextEncoder().encode(html),
      fileName(title, '.html'),
      'text/html;charset=utf-8',
    );
}
