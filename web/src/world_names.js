// Names a world's author gives: a new room's, under the game's rules, and
// a world's as a folder's (names.js has the names as bytes and keys).
import { unicodeToKey, showName, nameProblem, isOwnFile } from './names.js';
import { ROOM_NAME_LENGTH, TEMP_FILE_MARK } from './rules.js';

// A character code page 437 has no form for ("?" is the one that maps to itself).
const lacks = (ch) => ch !== '?' && unicodeToKey(ch) === '?';

// Why a typed name cannot name a new room, or null when it can: the game's
// rules for a room's name, as the studio's New room keeps them (at most 8
// characters, as the title line's markers name 8; none of the program's
// own files), and a name every system can keep as a file.
export function roomNameProblem(typed) {
  const lacking = Array.from(typed).find(lacks);
  if (lacking)
    return (
      'A room\'s name cannot hold "' +
      lacking +
      '", which code page 437 (the names Vorlan keeps) lacks.'
    );
  const name = unicodeToKey(typed).replace(/ +$/, '');
  if (name === '') return 'A room needs a name.';
  if (isOwnFile(name) || name.includes(TEMP_FILE_MARK))
    return showName(name) + " is the name of one of the program's own files.";
  if (name.length > ROOM_NAME_LENGTH)
    return (
      "A room's name has at most " +
      ROOM_NAME_LENGTH +
      " characters (the title line's markers name " +
      ROOM_NAME_LENGTH +
      '); ' +
      showName(name) +
      ' has ' +
      name.length +
      '.'
    );
  // eslint-disable-next-line no-control-regex -- control characters are what it looks for
  if (/[\0-\x1f/]/.test(name)) return 'A room\'s name cannot hold "/" or control characters.';
  if (name === '.' || name === '..') return name + ' cannot name a file.';
  const problem = nameProblem(name);
  if (problem) return 'The name "' + showName(name) + '" ' + problem + '.';
  return null;
}

// The name of a world as a folder's name, in code page 437 (a key): what a
// folder on another system cannot hold becomes "_".
export function folderName(worldName) {
  const key = unicodeToKey(worldName)
    // eslint-disable-next-line no-control-regex -- control characters are what it replaces
    .replace(/[\0-\x1f\x7f/\\:*?"<>|]/g, '_')
    .replace(/[. ]+$/, '')
    .replace(/^[. ]+/, '');
  return key || 'Vorlan world';
}
