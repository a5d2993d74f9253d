// The world written as a zip (fflate deflates): names go out as code page
// 437 bytes, as the program writes them, without the UTF-8 flag: Info-ZIP's
// unzip then gives the terminal program the very bytes, and Windows shows
// the same characters.
import { crc32, toDos } from './zip_format.js';

// The extended timestamp: the time to the second, in UTC, for unzip.
function timestamp(time) {
  const extra = new DataView(new ArrayBuffer(9));
  extra.setUint16(0, 0x5455, true);
  extra.setUint16(2, 5, true);
  extra.setUint8(4, 1); // the modification time only
  extra.setUint32(5, Math.max(0, Math.floor(time / 1000)), true);
  return new Uint8Array(extra.buffer);
}

// One file (data null: a folder) at offset: its local header, name, extra
// field and data, and its entry of the central directory.
function entryParts(key, data, time, times, offset) {
  const name = Uint8Array.from(key, (ch) => ch.charCodeAt(0));
  const isFolder = data === null;
  const content = isFolder ? new Uint8Array(0) : data;
  const packed = isFolder ? content : fflate.deflateSync(content, { level: 6 });
  const stored = packed.length >= content.length;
  const body = stored ? content : packed;
  const crc = crc32(content);
  const dos = toDos(time);
  const extraBytes = times ? timestamp(time) : new Uint8Array(0);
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
  return {
    local: [new Uint8Array(head.buffer), name, extraBytes, body],
    central: [new Uint8Array(dir.buffer), name, extraBytes],
  };
}

const joined = (parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
};

// The world as a zip: names as code page 437 bytes without the UTF-8 flag,
// made on Unix, so that unzip keeps the bytes of every name. files: [key,
// bytes, time]. With a folder (a key) the files go in it, as a folder of
// their own once unzipped. With times, each file has its time (in ms; now
// when it has none), to the second for unzip; without, every file is
// dated 1 January 2000, so that the same files always give the same bytes.
export function zipOfWorld(files, { folder = '', times = false, now = Date.now() } = {}) {
  const sorted = [...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  const fixed = new Date(2000, 0, 1).getTime();
  const entries = sorted.map(([key, data, time]) => [
    folder ? folder + '/' + key : key,
    data,
    times ? time || now : fixed,
  ]);
  if (folder)
    entries.unshift([folder + '/', null, Math.max(...entries.map(([, , t]) => t), 0) || now]);
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [key, data, time] of entries) {
    const { local, central } = entryParts(key, data, time, times, offset);
    locals.push(...local);
    centrals.push(...central);
    offset += local.reduce((n, part) => n + part.length, 0);
  }
  const dirSize = centrals.reduce((n, part) => n + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, dirSize, true);
  end.setUint32(16, offset, true);
  return joined([...locals, ...centrals, new Uint8Array(end.buffer)]);
}
