// A zip's directory read here, so that sizes are known before anything is
// inflated (fflate inflates) and every checksum is checked (fflate checks
// none). Names without the UTF-8 flag are code page 437 bytes.
import { bytesToKey, unicodeToKey } from './names.js';
import { LIMITS, WorldError } from './world_error.js';
import { crc32, fromDos } from './zip_format.js';

const broken = (why) =>
  new WorldError('This zip file is damaged (' + why + '). Nothing was changed.');

// Hosts of "version made by" whose zips separate folders with \ at times
// (Windows' own tools among them): MS-DOS, NTFS, VFAT.
const DOS_HOSTS = new Set([0, 11, 14]);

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

// The end of the central directory, searched from the end of the file
// (a comment may follow it).
function directoryEnd(bytes, u32) {
  for (let e = bytes.length - 22; e >= 0 && e >= bytes.length - 22 - 0xffff; --e)
    if (u32(e) === 0x06054b50) return e;
  if (bytes.length >= 4 && u32(0) === 0x04034b50) throw broken('it is cut short');
  throw new WorldError('This file is not a zip file. Nothing was changed.');
}

// A file's bytes, inflated no further than its stated size and checked
// against its CRC.
function fileData(bytes, entry, u16, u32) {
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
}

// The entries of a zip as {path, size, time, read}: path in keys, / between
// folders, time in ms since 1970.
export function zipEntries(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (o) => view.getUint16(o, true);
  const u32 = (o) => view.getUint32(o, true);
  const end = directoryEnd(bytes, u32);
  const count = u16(end + 10);
  let at = u32(end + 16);
  if (at + u32(end + 12) > end) throw broken('its directory lies outside the file');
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
    const read = async () => fileData(bytes, entry, u16, u32);
    entries.push({ path, unicode, size: entry.size, time, read });
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);
  }
  return entries;
}
