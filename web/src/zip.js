// A world in from zip files and folders, and out as a zip: the world found
// among the files, its limits and names checked before anything is read.
// The zip's own format is read in zip_read.js and written in zip_write.js.
import { unicodeToKey, isSettings, isSystemFile, nameProblem } from './names.js';
import { LIMITS, WorldError, mib, quoted } from './world_error.js';
import { zipEntries } from './zip_read.js';

export { LIMITS, WorldError };
export { crc32 } from './zip_format.js';
export { zipOfWorld } from './zip_write.js';

function refuseLargerThanAFile(key, size) {
  if (size > LIMITS.fileBytes)
    throw new WorldError(
      'The file ' +
        quoted(key) +
        ' is larger than ' +
        mib(LIMITS.fileBytes) +
        '. Nothing was changed.',
    );
}

// The files by folder ('' for the top), each with its key (its name);
// system files are left out (skipped).
function byFolders(items, what, skipped) {
  const byFolder = new Map();
  for (const item of items) {
    const path = item.path.replace(/^\/+/, '');
    if (path === '' || path.endsWith('/')) continue; // a folder's own entry
    const parts = path.split('/');
    if (parts.some((p) => p === '..' || p === '.'))
      throw new WorldError(
        'The name ' + quoted(path) + ' leads out of the ' + what + '. Nothing was changed.',
      );
    if (parts[0] === '__MACOSX' || isSystemFile(parts[parts.length - 1])) {
      skipped.push(path);
      continue;
    }
    const folder = parts.slice(0, -1).join('/');
    if (!byFolder.has(folder)) byFolder.set(folder, []);
    byFolder.get(folder).push({ ...item, key: parts[parts.length - 1] });
  }
  return byFolder;
}

// The folder that holds the world: the top, or the one folder one level
// down with a Vorlan.cfg.
function worldFolder(byFolder, what) {
  const holdsWorld = (folder) => (byFolder.get(folder) || []).some((f) => isSettings(f.key));
  if (holdsWorld('')) return '';
  const found = [...byFolder.keys()].filter((f) => f !== '' && !f.includes('/') && holdsWorld(f));
  if (found.length > 1)
    throw new WorldError(
      'This ' +
        what +
        ' holds several worlds (in ' +
        found.map(quoted).join(', ') +
        '). Open one of them. Nothing was changed.',
    );
  if (found.length === 0) {
    const deeper = [...byFolder.keys()].find(holdsWorld);
    throw new WorldError(
      'This is no Vorlan world: it has no Vorlan.cfg (line 1 a run counter, line 2 the start room) at its top or in a folder one level down' +
        (deeper ? ' (there is one in ' + quoted(deeper + '/') + ': open that folder)' : '') +
        '. Nothing was changed.',
    );
  }
  return found[0];
}

// Two files of one name: both are shown as they were given, as two
// Unicode names may become one in code page 437 ("?" for what it lacks).
function twice(first, f) {
  const asGiven = (g) => (g.unicode ? '"' + g.unicode.split('/').pop() + '"' : quoted(g.key));
  return new WorldError(
    asGiven(first) === asGiven(f)
      ? 'The file ' + quoted(f.key) + ' is there twice. Nothing was changed.'
      : 'The files ' +
          asGiven(first) +
          ' and ' +
          asGiven(f) +
          ' both become ' +
          quoted(f.key) +
          ' in the names Vorlan keeps (code page 437). Nothing was changed.',
  );
}

// The world's files within the limits, each name one the program takes.
function checkFiles(files) {
  if (files.length > LIMITS.files)
    throw new WorldError(
      'This world has more than ' + LIMITS.files + ' files. Nothing was changed.',
    );
  let total = 0;
  const seen = new Map();
  for (const f of files) {
    const problem = nameProblem(f.key.replace(/^Tests\//, ''));
    if (problem)
      throw new WorldError(
        'The file name ' + quoted(f.key) + ' ' + problem + '. Nothing was changed.',
      );
    if (seen.has(f.key)) throw twice(seen.get(f.key), f);
    seen.set(f.key, f);
    refuseLargerThanAFile(f.key, f.size);
    total += f.size;
    if (total > LIMITS.worldBytes)
      throw new WorldError(
        'This world holds more than ' + mib(LIMITS.worldBytes) + '. Nothing was changed.',
      );
  }
}

// The world's walkthroughs: the .walk and .expected files of its folder
// Tests, as vorlan-test finds them, under the keys "Tests/NAME"; nothing
// else below the world's folder is taken.
function withTests(byFolder, folder) {
  const tests = byFolder.get(folder ? folder + '/Tests' : 'Tests') || [];
  return byFolder
    .get(folder)
    .concat(
      tests
        .filter((f) => /\.(walk|expected)$/.test(f.key))
        .map((f) => ({ ...f, key: 'Tests/' + f.key })),
    );
}

// The world among the files of a zip or a folder: the files at the top, or
// in the one folder one level down that holds a Vorlan.cfg. Limits and
// names are checked before anything is read. Returns {files, times,
// folder, alone, skipped}: files a Map of key to bytes, times of key to
// when the file was last written (ms, or null), folder where the world was
// found ('' for the top), alone true when nothing but that folder was there
// (as in the page's own zips), skipped the system files left out.
export async function chooseWorld(items, what) {
  const skipped = [];
  const byFolder = byFolders(items, what, skipped);
  const folder = worldFolder(byFolder, what);
  const files = withTests(byFolder, folder);
  checkFiles(files);
  const out = new Map();
  const times = new Map();
  for (const f of files) {
    const data = await f.read();
    // Read again: the size given before the read may not hold.
    refuseLargerThanAFile(f.key, data.length);
    out.set(f.key, data);
    times.set(f.key, Number.isFinite(f.time) ? f.time : null);
  }
  const alone =
    folder !== '' && [...byFolder.keys()].every((f) => f === folder || f === folder + '/Tests');
  return { files: out, times, folder, alone, skipped };
}

export function worldFromZip(bytes) {
  if (bytes.length > LIMITS.zipBytes)
    throw new WorldError(
      'This zip file is larger than ' + mib(LIMITS.zipBytes) + '. Nothing was changed.',
    );
  return chooseWorld(zipEntries(bytes), 'zip file');
}

// Files of a chosen or dropped folder: {path, size, file}, the path below
// the folder itself, names in Unicode.
export function worldFromFolder(files) {
  return chooseWorld(
    files.map((f) => ({
      path: unicodeToKey(f.path),
      unicode: f.path,
      size: f.size,
      time: f.file.lastModified,
      read: async () => new Uint8Array(await f.file.arrayBuffer()),
    })),
    'folder',
  );
}

// The files of a dropped folder, through the browser's entries: at most two
// levels, as a world is found no deeper, and the world's folder Tests.
export async function filesOfDroppedFolder(entry) {
  const out = [];
  const readAll = (dir) =>
    new Promise((resolve, reject) => {
      const reader = dir.createReader();
      const all = [];
      const next = () =>
        reader.readEntries((batch) => {
          if (batch.length === 0) resolve(all);
          else {
            all.push(...batch);
            next();
          }
        }, reject);
      next();
    });
  const walk = async (dir, prefix, depth) => {
    for (const e of await readAll(dir)) {
      if (e.isDirectory) {
        if (depth < 1 || (depth === 1 && e.name === 'Tests'))
          await walk(e, prefix + e.name + '/', depth + 1);
      } else {
        const file = await new Promise((resolve, reject) => e.file(resolve, reject));
        out.push({ path: prefix + e.name, size: file.size, file });
      }
      if (out.length > LIMITS.files * 2)
        throw new WorldError(
          'This folder has more than ' + LIMITS.files + ' files. Nothing was changed.',
        );
    }
  };
  await walk(entry, '', 0);
  return out;
}
