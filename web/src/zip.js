// A world in and out of zip files and folders. fflate inflates and
// deflates; the zip's directory is read and written here, so that sizes are
// known before anything is inflated, every checksum is checked (fflate
// checks none), and names go out as code page 437 bytes, as the program
// writes them, without the UTF-8 flag: Info-ZIP's unzip then gives the
// terminal program the very bytes, and Windows shows the same characters.
import {
  bytesToKey,
  unicodeToKey,
  isSettings,
  isSystemFile,
  nameProblem,
  showName,
} from './names.js';

export const LIMITS = { zipBytes: 16 << 20, fileBytes: 1 << 20, worldBytes: 64 << 20, files: 5000 };

export class WorldError extends Error {}

const mib = (n) => n / (1 << 20) + ' MiB';
const broken = (why) =>
  new WorldError('This zip file is damaged (' + why + '). Nothing was changed.');
const quoted = (key) => '"' + showName(key) + '"';

const CRC_TABLE = (() => {
  const t = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();

export function crc32(data) {
  let c = -1;
  for (let i = 0; i < data.length; ++i) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

// Hosts of "version made by" whose zips separate folders with \ at times
// (Windows' own tools among them): MS-DOS, NTFS, VFAT.
const DOS_HOSTS = new Set([0, 11, 14]);

// DOS date and time (local time, two-second steps), as zips keep them.
const fromDos = (date, time) =>
  new Date(
    1980 + (date >> 9),
    ((date >> 5) & 15) - 1,
    date & 31,
    time >> 11,
    (time >> 5) & 63,
    (time & 31) * 2,
  ).getTime();
const toDos = (ms) => {
  const d = new Date(Math.max(ms, new Date(1980, 0, 1).getTime()));
  return {
    date: ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate(),
    time: (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1),
  };
};

// The Unix time (seconds) of an extended timestamp field (0x5455, which
// Info-ZIP writes and reads beside the DOS time), or null.
function unixTime(view, at, end) {
  while (at + 4 <= end) {
    const tag = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    if (tag === 0x5455 && size >= 5 && at + 9 <= end && view.getUint8(at + 4) & 1)
      return view.getUint32(at + 5, true);
    at += 4 + size;
  }
  return null;
}

// Inflates a file, never past `limit` bytes: a zip's directory may give a
// size far smaller than what the data inflates to, so the data goes in
// small pieces (each inflates to at most about a thousand times its size)
// and inflation stops as soon as the limit is passed. Null when it is.
const PIECE = 4096;
function inflateAtMost(raw, limit) {
  const parts = [];
  let length = 0;
  let over = false;
  const inflater = new fflate.Inflate((chunk) => {
    length += chunk.length;
    if (length > limit) over = true;
    else parts.push(chunk);
  });
  for (let at = 0; at < raw.length && !over; at += PIECE)
    inflater.push(raw.subarray(at, at + PIECE), at + PIECE >= raw.length);
  if (over) return null;
  const out = new Uint8Array(length);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// The entries of a zip as {path, size, time, read}: path in keys, / between
// folders, time in ms since 1970.
function zipEntries(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (o) => view.getUint16(o, true);
  const u32 = (o) => view.getUint32(o, true);
  let end = -1;
  for (let e = bytes.length - 22; e >= 0 && e >= bytes.length - 22 - 0xffff; --e) {
    if (u32(e) === 0x06054b50) {
      end = e;
      break;
    }
  }
  if (end < 0) {
    if (bytes.length >= 4 && u32(0) === 0x04034b50) throw broken('it is cut short');
    throw new WorldError('This file is not a zip file. Nothing was changed.');
  }
  const count = u16(end + 10);
  let at = u32(end + 16);
  if (at + u32(end + 12) > end) throw broken('its directory lies outside the file');
  const data = (entry) => {
    const lo = entry.local;
    if (lo + 30 > bytes.length || u32(lo) !== 0x04034b50) throw broken('a file is missing');
    const start = lo + 30 + u16(lo + 26) + u16(lo + 28);
    if (start + entry.packed > bytes.length) throw broken('a file is cut short');
    const raw = bytes.subarray(start, start + entry.packed);
    let out;
    if (entry.method === 0) {
      out = raw.slice();
    } else if (entry.method === 8) {
      try {
        out = inflateAtMost(raw, Math.min(entry.size, LIMITS.fileBytes));
      } catch {
        throw broken('a file does not inflate');
      }
      if (out === null) throw broken('a file inflates to more than its stated size');
    } else {
      throw new WorldError(
        'This zip file uses a compression the page cannot read. Nothing was changed.',
      );
    }
    if (out.length !== entry.size || crc32(out) !== entry.crc) throw broken('a checksum is wrong');
    return out;
  };
  const entries = [];
  for (let i = 0; i < count; ++i) {
    if (at + 46 > end || u32(at) !== 0x02014b50) throw broken('its directory is cut short');
    const nameLength = u16(at + 28);
    const entry = {
      host: bytes[at + 5],
      flags: u16(at + 8),
      method: u16(at + 10),
      crc: u32(at + 16),
      packed: u32(at + 20),
      size: u32(at + 24),
      local: u32(at + 42),
      dosTime: u16(at + 12),
      dosDate: u16(at + 14),
    };
    const name = bytes.subarray(at + 46, at + 46 + nameLength);
    // Without the UTF-8 flag a zip's names are code page 437 bytes.
    const unicode = entry.flags & 0x800 ? new TextDecoder().decode(name) : null;
    let path = unicode !== null ? unicodeToKey(unicode) : bytesToKey(name);
    if (DOS_HOSTS.has(entry.host)) path = path.replaceAll('\\', '/');
    if (entry.flags & 1) throw new WorldError('This zip file is encrypted. Nothing was changed.');
    const extra = at + 46 + nameLength;
    const unix = unixTime(view, extra, Math.min(extra + u16(at + 30), end));
    const time = unix !== null ? unix * 1000 : fromDos(entry.dosDate, entry.dosTime);
    entries.push({ path, unicode, size: entry.size, time, read: async () => data(entry) });
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);
  }
  return entries;
}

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
  const holdsWorld = (folder) => (byFolder.get(folder) || []).some((f) => isSettings(f.key));
  let folder = '';
  if (!holdsWorld('')) {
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
    folder = found[0];
  }
  const files = withTests(byFolder, folder);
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
    if (seen.has(f.key)) {
      // Two Unicode names may become one in code page 437 ("?" for what it
      // lacks): both are shown as they were.
      const first = seen.get(f.key);
      const asGiven = (g) => (g.unicode ? '"' + g.unicode.split('/').pop() + '"' : quoted(g.key));
      throw new WorldError(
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
    seen.set(f.key, f);
    refuseLargerThanAFile(f.key, f.size);
    total += f.size;
    if (total > LIMITS.worldBytes)
      throw new WorldError(
        'This world holds more than ' + mib(LIMITS.worldBytes) + '. Nothing was changed.',
      );
  }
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

// The world as a zip: names as code page 437 bytes without the UTF-8 flag,
// made on Unix, so that unzip keeps the bytes of every name. files: [key,
// bytes, time]. With a folder (a key) the files go in it, as a folder of
// their own once unzipped. With times, each file has its time (in ms; now
// when it has none), to the second for unzip; without, every file is
// dated 1 January 2000, so that the same files always give the same bytes.
export function zipOfWorld(files, { folder = '', times = false, now = Date.now() } = {}) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  const sorted = [...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  const fixed = new Date(2000, 0, 1).getTime();
  const entries = sorted.map(([key, data, time]) => [
    folder ? folder + '/' + key : key,
    data,
    times ? time || now : fixed,
  ]);
  if (folder)
    entries.unshift([folder + '/', null, Math.max(...entries.map(([, , t]) => t), 0) || now]);
  for (const [key, data, time] of entries) {
    const name = Uint8Array.from(key, (ch) => ch.charCodeAt(0));
    const isFolder = data === null;
    const content = isFolder ? new Uint8Array(0) : data;
    const packed = isFolder ? content : fflate.deflateSync(content, { level: 6 });
    const stored = packed.length >= content.length;
    const body = stored ? content : packed;
    const crc = crc32(content);
    const dos = toDos(time);
    // The extended timestamp: the time to the second, in UTC, for unzip.
    const extra = new DataView(new ArrayBuffer(times ? 9 : 0));
    if (times) {
      extra.setUint16(0, 0x5455, true);
      extra.setUint16(2, 5, true);
      extra.setUint8(4, 1); // the modification time only
      extra.setUint32(5, Math.max(0, Math.floor(time / 1000)), true);
    }
    const extraBytes = new Uint8Array(extra.buffer);
    const fields = (v, at) => {
      v.setUint16(at, 20, true); // version needed
      v.setUint16(at + 2, 0, true); // flags: no UTF-8, no data descriptor
      v.setUint16(at + 4, stored ? 0 : 8, true);
      v.setUint16(at + 6, dos.time, true);
      v.setUint16(at + 8, dos.date, true);
      v.setUint32(at + 10, crc, true);
      v.setUint32(at + 14, body.length, true);
      v.setUint32(at + 18, content.length, true);
      v.setUint16(at + 22, name.length, true);
      v.setUint16(at + 24, extraBytes.length, true);
    };
    const head = new DataView(new ArrayBuffer(30));
    head.setUint32(0, 0x04034b50, true);
    fields(head, 4);
    const dir = new DataView(new ArrayBuffer(46));
    dir.setUint32(0, 0x02014b50, true);
    dir.setUint16(4, (3 << 8) | 20, true); // made on Unix
    fields(dir, 6);
    // A folder, rwxr-xr-x (and MS-DOS's folder bit), or a plain file, rw-r--r--.
    dir.setUint32(38, isFolder ? ((0o40755 << 16) | 0x10) >>> 0 : (0o100644 << 16) >>> 0, true);
    dir.setUint32(42, offset, true);
    locals.push(new Uint8Array(head.buffer), name, extraBytes, body);
    centrals.push(new Uint8Array(dir.buffer), name, extraBytes);
    offset += 30 + name.length + extraBytes.length + body.length;
  }
  const dirSize = centrals.reduce((n, part) => n + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, dirSize, true);
  end.setUint32(16, offset, true);
  const parts = [...locals, ...centrals, new Uint8Array(end.buffer)];
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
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
