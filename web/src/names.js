// File names. The program's names are code page 437 bytes; the page keeps
// a name as a string of one character per byte (a "key"), and shows it in
// Unicode. The table comes from the program itself (cp437.js is made from
// the C++ table by build.sh).
import { CP437 } from './cp437.js';

const BYTE_OF = new Map(CP437.map((ch, b) => [ch, b]));

export const SETTINGS = 'VORLAN.CFG';

export const bytesToKey = (bytes) => Array.from(bytes, (b) => String.fromCharCode(b)).join('');
export const keyToBytes = (key) => Uint8Array.from(key, (ch) => ch.charCodeAt(0));

// A name in Unicode (a zip's UTF-8 name, a file of a folder) as code page
// 437 bytes; a character without a form there becomes "?", as typed ones do.
export const unicodeToKey = (text) =>
  Array.from(text, (ch) => {
    if (ch.codePointAt(0) < 0x80) return ch;
    const b = BYTE_OF.get(ch);
    return b === undefined ? '?' : String.fromCharCode(b);
  }).join('');

// A name as a person reads it: code page 437 characters, control bytes as
// \xNN so that a name that hides one shows it.
export const showName = (key) =>
  Array.from(key, (ch) => {
    const b = ch.charCodeAt(0);
    if (b < 0x20 || b === 0x7f) return '\\x' + b.toString(16).padStart(2, '0');
    return b < 0x80 ? ch : CP437[b];
  }).join('');

export const isSettings = (key) => key.replace(/ +$/, '').toUpperCase() === SETTINGS;

// Files other systems leave in a folder or a zip; never part of a world.
export function isSystemFile(base) {
  return (
    base === '.DS_Store' ||
    base.startsWith('._') ||
    /^(thumbs\.db|desktop\.ini|\.localized)$/i.test(base)
  );
}

// Why a file of a world cannot take this name, or null when it can. The
// names refused are those a folder on another system would take for a path
// (\ and :), those with control characters, those the program keeps for
// its temporary files, and those too long for a file system.
export function nameProblem(key) {
  if (key === '' || key === '.' || key === '..') return 'is no file name';
  // eslint-disable-next-line no-control-regex -- control characters are what it looks for
  if (/[\0-\x1f\x7f]/.test(key)) return 'holds a control character';
  if (/[\\:]/.test(key)) return 'holds \\ or :, which other systems read as a folder or a drive';
  if (key.includes('/')) return 'holds a /';
  if (key.includes('.vorlan-tmp-')) return "is kept for the program's temporary files";
  if (key.length > 255) return 'is longer than the 255 bytes a folder takes for a name';
  return null;
}
