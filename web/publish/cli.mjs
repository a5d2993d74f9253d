// web/publish.sh's work: a world folder published as one HTML file (or a
// site .zip) with the built site's player, by the same code as the studio's
// "Publish…" (make.js), so that the same choices give the same file.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const USAGE = `usage: web/publish.sh [options] WORLD_FOLDER OUT_FILE
  --start ROOM     the room the players start in (default: line 2 of Vorlan.cfg)
  --title TEXT     the title shown in the page (default: the folder's name)
  --about TEXT     one line about the world: who made it, and when
  --id IDENTITY    the world's identity; give the same one for each new version
                   (default: a new one, printed)
  --site-zip       a site .zip with the page as index.html, in place of the HTML file
  --site DIR       the built web edition (default: build-web/site)`;

function fail(text) {
  process.stderr.write('publish: ' + text + '\n');
  process.exit(2);
}

const args = process.argv.slice(2);
const opts = { site: path.join(import.meta.dirname, '../../build-web/site') };
const rest = [];
for (let i = 0; i < args.length; ++i) {
  const a = args[i];
  const valued = { '--start': 'start', '--title': 'title', '--about': 'about', '--id': 'id' };
  if (a === '--help' || a === '-h') {
    process.stdout.write(USAGE + '\n');
    process.exit(0);
  } else if (a === '--site-zip') opts.siteZip = true;
  else if (a === '--site' || valued[a]) {
    if (i + 1 >= args.length) fail(a + ' needs a value\n' + USAGE);
    opts[a === '--site' ? 'site' : valued[a]] = args[++i];
  } else if (a.startsWith('--')) fail('unknown option ' + a + '\n' + USAGE);
  else rest.push(a);
}
if (rest.length !== 2) fail('a world folder and a file to write are needed\n' + USAGE);
const [folder, out] = rest;
const site = path.resolve(opts.site);
if (!fs.existsSync(path.join(site, 'publish/make.js')))
  fail(site + ' holds no built web edition: run web/build.sh first');

// The site's own modules, with fflate as the page has it.
globalThis.fflate = createRequire(import.meta.url)(path.join(site, 'fflate.js'));
const mod = (file) => import(pathToFileURL(path.join(site, file)).href);
const make = await mod('publish/make.js');
const { chooseWorld, WorldError } = await mod('src/zip.js');
const { bytesToKey, unicodeToKey, showName } = await mod('src/names.js');

// The folder's files as the page reads a folder: names that are UTF-8 as
// Unicode, others as the code page 437 bytes the program wrote.
function folderItems(dir) {
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  return fs.readdirSync(dir, { encoding: 'buffer', withFileTypes: true }).flatMap((entry) => {
    const raw = Buffer.from(entry.name);
    const full = Buffer.concat([Buffer.from(path.resolve(dir) + '/'), raw]);
    if (!fs.statSync(full).isFile()) return [];
    let unicode = null;
    try {
      unicode = utf8.decode(raw);
    } catch {
      unicode = null;
    }
    return [
      {
        path: unicode !== null ? unicodeToKey(unicode) : bytesToKey(raw),
        unicode,
        size: fs.statSync(full).size,
        read: async () => new Uint8Array(fs.readFileSync(full)),
      },
    ];
  });
}

let world;
try {
  if (!fs.existsSync(folder) || !fs.statSync(folder).isDirectory()) fail(folder + ' is no folder');
  ({ files: world } = await chooseWorld(folderItems(folder), 'folder'));
} catch (e) {
  fail(e instanceof WorldError ? e.message : String(e));
}
world = [...world];
// A start typed in Unicode names the room's code page 437 name.
const named = opts.start !== undefined ? unicodeToKey(opts.start) : make.startOf(world);
const start = make.findRoom(world, named);
if (!start)
  fail(
    (named ? 'the world has no room ' + showName(named) : 'Vorlan.cfg names no start room') +
      '; rooms: ' +
      make.roomChoices(world).map(showName).join(', '),
  );
const identity = opts.id || make.newIdentity();
const problem = make.identityProblem(identity);
if (problem) fail(problem);
const title = (opts.title || path.basename(path.resolve(folder))).trim();
const about = (opts.about || '').trim();

const assets = {};
for (const [name, file] of Object.entries(make.ASSETS)) {
  const bytes = fs.readFileSync(path.join(site, file));
  assets[name] = make.BINARY_ASSETS.has(name) ? new Uint8Array(bytes) : bytes.toString('utf8');
}
const { html, version } = make.publishedHtml(assets, { world, start, title, about, identity });
const bytes = opts.siteZip ? make.siteZip(html, assets) : new TextEncoder().encode(html);
fs.writeFileSync(out, bytes);
process.stdout.write(
  `${out}: ${bytes.length} bytes, identity ${identity}, version ${version}, start ${showName(start)}\n` +
    (opts.id ? '' : `Give --id ${identity} to publish a new version of this world.\n`),
);
