// Browser tests of publishing in Chromium and Firefox ESR (puppeteer-core),
// then the figures: the starter world's page in bytes and the time to its
// first prompt from file://.
// Usage: node test_publish.mjs SITE_DIR [--engine chromium|firefox] [--case NAME] (a site
// built with build.sh --test). Prints "N passed, N failed"; exits 1 on a failure.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import * as harness from '../test_harness.mjs';

const require = createRequire(import.meta.url);
const fflate = require('fflate');
const { site, engines, only } = harness.options();
const { assert, serve } = harness;
const publishSh = new URL('../publish.sh', import.meta.url).pathname;
const figures = [];

const said = (page) =>
  page.evaluate(() => document.getElementById('announcer').textContent).catch(() => '');

const until = (page, what, fn, ...fnArgs) =>
  harness.until(page, what, fn, fnArgs, async (p) => 'said:\n' + (await said(p)));

// The game has said this (the live region holds what it said).
const saidIt = (t) => document.getElementById('announcer').textContent.includes(t);
const sees = (page, text) => until(page, '"' + text + '"', saidIt, text);

async function play(page, file, text) {
  await page.goto(pathToFileURL(file).href + '?waitscale=0');
  if (text) await sees(page, text);
}

// Walks by one key and waits to see the room's text.
async function walk(page, key, text) {
  await page.keyboard.type(key + '\r');
  await sees(page, text);
}

const pick = (w, l) => [...document.querySelectorAll(w)].find((x) => x.textContent === l).click();
const click = (page, where, label) => page.evaluate(pick, where, label);

async function choose(page, label) {
  await until(page, 'a dialogue', () => !!document.querySelector('dialog[open]'));
  await click(page, 'dialog[open] button', label);
}

// ---- worlds ----

const lines = (...l) => Buffer.from(l.map((x) => x + '\r\n').join(''), 'latin1');
const room = (title, text, exits, items = '') => lines(title, text, '', '', '', ...exits, items);

// Hall and Attic, with the author's own run in it (a settings file of
// another start and counter, a log, an item store).
function writeWorld(dir, { attic = true, cellar = false } = {}) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const files = {
    'Vorlan.cfg': lines('41', 'Cellar'),
    'Vorlan.log': lines('The author was here.'),
    ITEMLIST: lines('secret', ''),
    Hall: room(' The Hall', 'A long hall.', ['Attic', '', '', '', '', cellar ? 'Cellar' : '']),
  };
  if (attic) files.Attic = room(' The Attic', 'Dusty.', ['', 'Hall', '', '', '', '']);
  if (cellar) files.Cellar = room(' The Cellar', 'Damp.', ['', '', '', '', 'Hall', '']);
  for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), data);
  return dir;
}

const publish = (world, out, ...flags) =>
  execFileSync('bash', [publishSh, '--site', site, ...flags, world, out]);

// The world inside a published page: name -> bytes.
const worldIn = (html) =>
  fflate.unzipSync(Buffer.from(/id="vorlan-world-zip">([^<]*)</.exec(html)[1], 'base64'));

// ---- the cases ----

// The script's choices, and what it refuses.
async function testScript(ctx) {
  const w = writeWorld(path.join(ctx.work, 'w'));
  const out = path.join(ctx.work, 'script.html');
  publish(w, out, '--id', 'w1', '--start', 'attic', '--title', 'A <b>', '--about', 'By us, 2027');
  const html = fs.readFileSync(out, 'utf8');
  const files = worldIn(html);
  const got = Object.keys(files).sort().join() + ': ' + Buffer.from(files['Vorlan.cfg']);
  assert(got === 'Attic,Hall,Vorlan.cfg: 1\r\nAttic\r\n', 'the rooms, fresh settings: ' + got);
  assert(html.includes('<title>A &lt;b&gt;</title>') && html.includes('By us, 2027'), 'texts');
  publish(w, out + '.zip', '--site-zip', '--start', 'Hall');
  const zipped = fflate.unzipSync(fs.readFileSync(out + '.zip'));
  assert(Object.keys(zipped).join() === 'NOTICES.txt,index.html', 'a site: ' + Object.keys(zipped));
  const refusals = [
    [['--start', 'Nowhere', w], 'the world has no room Nowhere'],
    [[w], 'the world has no room Cellar'], // the author's run ended in no room
    [['--start', 'Hall', '--id', 'two words', w], 'An identity is'],
    [['--bogus', w], 'unknown option'],
    [[path.join(ctx.work, 'none')], 'is no folder'],
  ];
  for (const [flags, text] of refusals) {
    const r = spawnSync('bash', [publishSh, '--site', site, ...flags, out], { encoding: 'utf8' });
    assert(r.status === 2 && r.stderr.includes(text), flags + ' refused: ' + r.stderr);
  }
}

// The studio's dialogue on the starter world: an HTML file and a site zip,
// the same bytes as the script's for the same choices.
async function testStudioPublish(page, ctx) {
  await page.goto(ctx.base + 'index.html?waitscale=0');
  await until(page, 'the first prompt', () => window.vorlanPage && vorlanPage.settled());
  await page.click('nav [data-view="map"]');
  await until(page, 'the map', () => window.vorlanStudio && vorlanStudio.draws > 0);
  const publishButton = () => click(page, '.studio-bar button', 'Publish…');
  const fill = (values) =>
    page.evaluate((v) => {
      for (const l of document.querySelectorAll('dialog[open] label'))
        if (l.textContent in v) document.getElementById(l.htmlFor).value = v[l.textContent];
      return document.querySelector('dialog[open] select').value;
    }, values);
  await publishButton();
  await until(page, 'the dialogue', () => !!document.querySelector('dialog[open]'));
  const before = await fill({});
  assert(before === 'Livingrm', "the world's start is the default: " + before);
  const choices = {
    'Start room': 'Kitchen',
    Title: 'Starter',
    'About the world (who made it, and when)': 'By the tests',
  };
  await fill(choices);
  await choose(page, 'Make the HTML file');
  await until(page, 'the file', () => vorlanPage.downloads.length === 1);
  // The identity stays with the world: the second time offers the same.
  await publishButton();
  const again = await until(page, 'the dialogue', () => {
    const d = document.querySelector('dialog[open]');
    return d && [...d.querySelectorAll('input')].map((i) => i.value);
  });
  assert(again[0] === 'Starter' && again[1] === 'By the tests', 'the choices kept: ' + again);
  await fill(choices);
  await choose(page, 'Make the site .zip');
  // "Save as .zip" stays the whole world, the author's runs and all: the
  // script publishes it from a folder.
  await until(page, 'the zip', () => vorlanPage.downloads.length === 2);
  await page.evaluate(() => document.getElementById('save-zip').click());
  await until(page, 'the files', () => vorlanPage.downloads.length === 3);
  const got = await page.evaluate(() => vorlanPage.downloads);
  const names = got.map((d) => d.name).join();
  assert(names === 'Starter.html,Starter.zip,My world.zip', 'names: ' + names);
  const html = Buffer.from(got[0].bytes);
  fs.writeFileSync(ctx.starter, html);
  fs.writeFileSync(ctx.siteZip, Buffer.from(got[1].bytes));
  // The saved zip holds the world in one folder named after it.
  const zipped = fflate.unzipSync(Buffer.from(got[2].bytes));
  const whole = {};
  for (const [k, v] of Object.entries(zipped)) {
    assert(k.startsWith('My world/'), 'the saved zip holds one folder: ' + k);
    if (k !== 'My world/') whole[k.slice('My world/'.length)] = v;
  }
  assert('Vorlan.log' in whole, 'the saved zip keeps the log: ' + Object.keys(zipped));
  const dir = path.join(ctx.work, 'starter-' + ctx.engine);
  fs.mkdirSync(dir);
  for (const [k, v] of Object.entries(whole)) fs.writeFileSync(path.join(dir, k), v);
  const id = /"identity":"([^"]+)"/.exec(html.toString())[1];
  const out = path.join(ctx.work, 'script-starter.html');
  const same = ['--id', id, '--start', 'Kitchen', '--title', 'Starter', '--about', 'By the tests'];
  publish(dir, out, ...same);
  assert(fs.readFileSync(out).equals(html), "the script's page is the studio's, byte for byte");
  assert(!worldIn(html.toString())['Vorlan.log'], 'no log in the published world');
  if (ctx.engine === 'chromium') figures.push(`starter world's HTML file: ${html.length} bytes`);
}

// From file:// in the chosen start room, a walk, a reload: the run goes on
// where it was. Nothing but the page itself is asked for (the icon and the
// font are data: addresses, in the page).
async function testPlayFromDisk(page, ctx) {
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await play(page, ctx.starter, 'bright blue room');
  const ms = await page.evaluate(
    () => performance.getEntriesByName('vorlan first prompt')[0].startTime,
  );
  figures.push(`first prompt from file:// (${ctx.engine}): ${Math.round(ms)} ms`);
  await walk(page, 'w', 'Chandelier');
  await page.reload();
  await sees(page, 'Chandelier');
  const url = pathToFileURL(ctx.starter).href + '?waitscale=0';
  // A data: URL (the icon, the font) is the page's own.
  const others = asked.filter((u) => u !== url && !u.startsWith('data:'));
  assert(others.length === 0, 'no request leaves the page: ' + others.map((u) => u.slice(0, 80)));
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').length);
  assert(loaded === 0, 'nothing loaded by the page: ' + loaded);
}

// Two worlds, the same rooms, two identities: each its own progress.
async function testTwoWorlds(page, ctx) {
  const w = writeWorld(path.join(ctx.work, 'two-' + ctx.engine));
  const one = path.join(ctx.work, ctx.engine + '-one.html');
  const two = path.join(ctx.work, ctx.engine + '-two.html');
  publish(w, one, '--id', 'one', '--start', 'Hall');
  publish(w, two, '--id', 'two', '--start', 'Hall');
  await play(page, one, 'A long hall.');
  await walk(page, 'n', 'Dusty.');
  await play(page, two, 'A long hall.');
  await play(page, one, 'Dusty.');
  assert(!(await said(page)).includes('A long hall.'), 'the first world resumed in the attic');
}

// New versions under one identity, each at a path of its own: the same
// world again is no new version; a changed one is offered, with the
// player's progress kept (in their room while it exists) or started over.
async function testNewVersion(page, ctx) {
  const dir = (n) => path.join(ctx.work, 'v' + n + '-' + ctx.engine);
  const file = (n) => path.join(ctx.work, ctx.engine + '-v' + n + '.html');
  const version = (n, world) => publish(world, file(n), '--id', 'story', '--start', 'Hall');
  version(1, writeWorld(dir(1)));
  version('1b', writeWorld(dir('1b')));
  version(2, writeWorld(dir(2), { cellar: true }));
  version(3, writeWorld(dir(3), { attic: false }));
  await play(page, file(1), 'A long hall.');
  await walk(page, 'n', 'Dusty.');
  await play(page, file('1b'), 'Dusty.');
  assert(
    await page.evaluate(() => !document.querySelector('dialog')),
    'the same world: no question',
  );
  await play(page, file(2));
  await choose(page, 'Keep my progress');
  await sees(page, 'Dusty.');
  await walk(page, 's', 'A long hall.');
  await walk(page, 'd', 'Damp.'); // the new version's room
  await walk(page, 'u', 'A long hall.');
  await walk(page, 'n', 'Dusty.');
  // Start over, from the page's button: the published start.
  await page.click('#start-over');
  await Promise.all([page.waitForNavigation(), choose(page, 'Start over')]);
  await sees(page, 'A long hall.');
  assert(!(await said(page)).includes('Dusty.'), 'started over in the hall');
  await walk(page, 'n', 'Dusty.');
  // Back to version 1, started over there from the question.
  await play(page, file(1));
  await choose(page, 'Start over');
  await sees(page, 'A long hall.');
  await walk(page, 'n', 'Dusty.');
  // Version 3 has no attic: progress kept, the player at the start.
  await play(page, file(3));
  await choose(page, 'Keep my progress');
  await sees(page, 'A long hall.');
}

// The site zip: index.html at its top, served over HTTP, plays.
async function testSiteZip(page, ctx) {
  const files = fflate.unzipSync(fs.readFileSync(ctx.siteZip));
  assert(Object.keys(files).includes('index.html'), 'index.html at the top: ' + Object.keys(files));
  const dir = path.join(ctx.work, 'site-' + ctx.engine);
  fs.mkdirSync(dir);
  for (const [k, v] of Object.entries(files)) fs.writeFileSync(path.join(dir, k), v);
  const server = await serve(dir);
  try {
    await page.goto(server.base + '?waitscale=0');
    await sees(page, 'bright blue room');
    await walk(page, 'w', 'Chandelier');
  } finally {
    await server.close();
  }
}

// axe-core's A and AA checks over the published page, and over its
// question about a new version.
async function testAccessibility(page, ctx) {
  const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const check = async () => {
    await page.addScriptTag({ content: axe });
    const found = await page.evaluate(async () => {
      const r = await window.axe.run(document, {
        runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'],
      });
      return r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.html).join(' | '));
    });
    assert(found.length === 0, 'no A or AA violations:\n' + found.join('\n'));
  };
  await play(page, ctx.starter, 'bright blue room');
  await check();
  await page.click('#start-over');
  await until(page, 'the question', () => !!document.querySelector('dialog[open]'));
  await check();
}

// prettier-ignore
const CASES = [testStudioPublish, testPlayFromDisk, testTwoWorlds, testNewVersion, testSiteZip, testAccessibility];

// The script's case once, then the browser cases in each engine, each in a
// fresh browser context (a storage of its own).
async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-publish-test-'));
  const server = await serve(site);
  const tally = new harness.Tally();
  try {
    if (!only || only === testScript.name)
      await tally.run('script ' + testScript.name, () => testScript({ work }));
    await harness.runCases(CASES, tally, {
      engines,
      only,
      viewport: { width: 1200, height: 900 },
      context: (engine) => {
        const [starter, siteZip] = ['.html', '.zip'].map((e) => path.join(work, engine + '-S' + e));
        return { base: server.base, work, engine, starter, siteZip };
      },
    });
  } finally {
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const f of figures) console.log('figure: ' + f);
  tally.finish();
}

main();
