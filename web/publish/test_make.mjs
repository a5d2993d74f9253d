// The publishing code's own reading of a world, in Node (node:test): the
// start Vorlan.cfg names, and a new version with the player's progress.
// Usage: node test_make.mjs SITE_DIR (a built site, whose modules it imports).
import test from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const site = path.resolve(process.argv[2]);
const { startOf, freshWorld, keepProgress } = await import(
  pathToFileURL(path.join(site, 'publish/make.js')).href
);
const text = (bytes) => Buffer.from(bytes).toString('latin1');

test('the start is line 2 of Vorlan.cfg, read as the program reads it', () => {
  const settings = [
    ['7\r\nKitchen\r\n', 'Kitchen'],
    ['\r\n  7 and words\nHall\nmore', 'Hall'], // blanks before the counter, LF alone
    ['1\r\n' + 'x'.repeat(100), 'x'.repeat(80)],
    ['1\rHall\x1a\r\n', 'Hall'], // CR alone; Ctrl-Z ends the data
    ['1', ''],
  ];
  for (const [cfg, want] of settings)
    assert.equal(startOf([['VORLAN.CFG', Buffer.from(cfg, 'latin1')]]), want, JSON.stringify(cfg));
  assert.equal(startOf([['Hall', Buffer.from('x')]]), '', 'no settings, no start');
});

test("the players' copy: the rooms, settings 1 and the start, nothing of the author's runs", () => {
  const author = ['Vorlan.cfg', 'VORLAN.LOG', 'Itemlist ', 'Hall', '.DS_Store'].map((n) => [
    n,
    Buffer.from(n),
  ]);
  const got = freshWorld(author, 'Hall');
  assert.deepEqual(
    got.map(([k, v]) => k + '=' + text(v)),
    ['Hall=Hall', 'Vorlan.cfg=1\r\nHall\r\n'],
  );
});

test("a new version with the player's progress", () => {
  const f = (content, ...names) => names.map((n) => [n, Buffer.from(content)]);
  const cfg = (room) => ['Vorlan.cfg', Buffer.from('9\r\n' + room + '\r\n')];
  const published = f('new', 'Hall', 'Cellar'); // the new version
  const versions = [
    // [the player's files, the names of the version they had, what they have then]
    [
      [...f('mine', 'Hall', 'Attic', 'Den', 'Vorlan.log'), cfg('den')],
      ['Hall', 'Attic', 'Vorlan.cfg'],
      'Cellar=new Den=mine Hall=new Vorlan.log=mine | 9 den', // their own room, their log
    ],
    [
      [...f('mine', 'Hall', 'Den'), cfg('Attic')],
      ['Hall', 'Cellar', 'Vorlan.cfg'],
      'Cellar=new Den=mine Hall=new | 9 Hall', // the attic gone: at the start
    ],
    [f('mine', 'Hall', 'Cellar'), ['Hall', 'Cellar'], 'Cellar=new Hall=new | 1 Hall'],
  ];
  for (const [mine, oldKeys, want] of versions) {
    const got = new Map(keepProgress(mine, oldKeys, published, 'Hall'));
    const settings = text(got.get('Vorlan.cfg')).trim().replace('\r\n', ' ');
    got.delete('Vorlan.cfg');
    const files = [...got].map(([k, v]) => k + '=' + text(v)).sort();
    assert.equal(files.join(' ') + ' | ' + settings, want);
  }
});
