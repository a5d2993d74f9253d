// The studio's Tests panel: the world's walkthroughs (its files
// Tests/NAME.walk) listed with their verdicts, "Run tests", a failure opened
// at its first failing step with its screen, "Bless" to accept a
// walkthrough's new transcript (Tests/NAME.expected), a form to write or
// change a walkthrough, and Record: the next run of the Play view recorded
// as one (record.js), named and saved under Tests/. The walkthroughs play
// in vorlan-test's own code, compiled to WebAssembly, in a worker started
// when the panel is first opened; after that they run again by themselves
// after each save.

import { addView, page, showMessage, showView, startRun, world as played } from '../src/page.js';
import { ask } from '../src/dialog.js';
import { Recorder } from './record.js';
import { bytesToKey, keyToBytes, nameProblem, unicodeToKey } from '../src/names.js';
import { TEST_BUILD } from '../src/build.js';

const FOLDER = 'Tests/';

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

const section = el('section', { id: 'tests', 'aria-label': 'Tests', hidden: '' });
document.querySelector('main').appendChild(section);

// What the browser tests read: the last answer, and whether the panel is up.
const state = {
  ready: false,
  runs: 0,
  shown: 0,
  pending: 0, // runs asked for and not yet over
  last: null,
  error: null,
  ms: null,
  recording: null, // the inputs recorded so far, while a run is recorded
  recorded: null, // the inputs of the last recording
};
if (TEST_BUILD) window.vorlanTests = state;

let worker = null;
let asked = 0;
const answers = new Map(); // id -> the resolve of its play
let opening = null;
let running = Promise.resolve();

// The worker's answer for the world's files as the store holds them now.
async function play(only, bless) {
  const files = (await played.files()).map(([k, v]) => [keyToBytes(k), v]);
  const id = ++asked;
  worker.postMessage({ id, files, only: only.map((k) => keyToBytes(k)), bless });
  const reply = await new Promise((resolve) => answers.set(id, resolve));
  if (reply.error) throw new Error(reply.error);
  state.ms = reply.ms;
  state.runs++;
  return JSON.parse(reply.out);
}

const keyOf = (bytes) => bytesToKey(Uint8Array.from(bytes));
const walkKey = (name) => FOLDER + name + '.walk';

function build() {
  section.innerHTML = '';
  const bar = el('div', { class: 'studio-bar', role: 'toolbar', 'aria-label': 'Tests' });
  const run = el('button', { type: 'button', id: 'tests-run' }, 'Run tests');
  run.addEventListener('click', () => runAll());
  const add = el('button', { type: 'button', id: 'tests-new' }, 'New walkthrough');
  add.addEventListener('click', () => edit(null));
  const record = el('button', { type: 'button', id: 'tests-record' }, 'Record');
  record.title = 'Play the world again from where it was saved and record the run';
  record.addEventListener('click', () => {
    sessionStorage.setItem(RECORD_NEXT, '1');
    startRun({ world: played.id });
  });
  bar.append(run, add, record);
  section.append(
    bar,
    el('p', { id: 'tests-summary', role: 'status' }),
    el('ul', { id: 'tests-list' }),
    el('div', { id: 'tests-detail' }),
    el(
      'p',
      { class: 'hint' },
      'Record plays the world again in the Play view and keeps what you type, with the ' +
        'room after each turn, as a walkthrough. A walkthrough is one item a line: ' +
        '"> TEXT" is typed, a line below it checks what it showed (TEXT is shown, !TEXT ' +
        'is not, @ROOM is where the player stands, =N the exit code), # a comment; see ' +
        'vorlan-test(1). The terminal plays the same files with vorlan-test.',
    ),
  );
}

function show(answer) {
  state.last = answer;
  state.shown++;
  const list = section.querySelector('#tests-list');
  list.innerHTML = '';
  const summary = section.querySelector('#tests-summary');
  summary.textContent =
    answer.results.length === 0
      ? 'This world has no walkthrough yet: add one with New walkthrough.'
      : answer.passed + ' passed, ' + (answer.failed + answer.unreadable) + ' failed';
  let firstFailure = null;
  for (const r of answer.results) {
    const key = walkKey(keyOf(r.key));
    const li = el('li', { 'data-verdict': r.verdict });
    const verdict = { ok: 'ok', failed: 'FAILED', unreadable: 'cannot be read' }[r.verdict];
    li.append(el('span', { class: 'tests-verdict' }, verdict + ' '), el('strong', {}, r.name));
    const open = el('button', { type: 'button' }, 'Open');
    open.addEventListener('click', () => detail(r, key));
    li.append(' ', open);
    list.appendChild(li);
    if (r.verdict !== 'ok' && !firstFailure) firstFailure = [r, key];
  }
  if (firstFailure) detail(...firstFailure);
  else section.querySelector('#tests-detail').innerHTML = '';
}

// A failure at its first failing step: the input, the check, the screen.
function detail(r, key) {
  const box = section.querySelector('#tests-detail');
  box.innerHTML = '';
  box.appendChild(el('h2', { id: 'tests-detail-title' }, r.name));
  const step = (line, input) =>
    line === 0 ? 'before the first input' : 'line ' + line + ': ' + (input ? '> ' + input : '>');
  if (r.problem) {
    box.appendChild(el('p', {}, 'line ' + r.problem.line + ': ' + r.problem.reason));
  } else if (r.failure) {
    const f = r.failure;
    box.appendChild(
      el(
        'p',
        { class: 'tests-step' },
        f.step === 0 && f.line ? 'line ' + f.line + ': ' + f.input : step(f.line, f.input),
      ),
    );
    box.appendChild(
      el(
        'p',
        { class: 'tests-why' },
        f.check ? 'line ' + f.checkLine + ': "' + f.check + '": ' + f.why : f.why,
      ),
    );
  } else if (r.difference) {
    const d = r.difference;
    box.appendChild(el('p', { class: 'tests-step' }, step(d.line, d.input)));
    box.appendChild(
      el(
        'p',
        { class: 'tests-why' },
        'the transcript differs from ' + r.name + '.expected at its line ' + d.at + ':',
      ),
    );
    const lines = [
      ...d.before.map((l) => '  ' + l),
      ...d.expected.map((l) => '- ' + l),
      ...d.got.map((l) => '+ ' + l),
    ];
    box.appendChild(el('pre', { class: 'tests-diff' }, lines.join('\n')));
  } else {
    box.appendChild(el('p', { class: 'tests-why' }, 'ok'));
  }
  if (r.screen) {
    box.appendChild(
      el(
        'pre',
        { class: 'tests-screen', 'aria-label': 'The screen at that step' },
        r.screen.join('\n'),
      ),
    );
  }
  const bar = el('div', { class: 'studio-bar' });
  if (r.verdict !== 'unreadable') {
    const bless = el('button', { type: 'button', id: 'tests-bless' }, 'Bless');
    bless.title = "Accept this run's transcript: later runs compare with it";
    bless.addEventListener('click', () => blessOne(key, r.name));
    bar.appendChild(bless);
  }
  const change = el('button', { type: 'button', id: 'tests-edit' }, 'Change walkthrough');
  change.addEventListener('click', () => edit(key));
  bar.appendChild(change);
  box.appendChild(bar);
}

// Writes or changes a walkthrough; key null for a new one.
async function edit(key) {
  const box = section.querySelector('#tests-detail');
  box.innerHTML = '';
  const files = new Map(await played.files());
  const form = el('form', { id: 'tests-form' });
  const nameLabel = el('label', {}, 'Name ');
  const name = el('input', { id: 'tests-name', required: '' });
  nameLabel.appendChild(name);
  const textLabel = el('label', { for: 'tests-text' }, 'Walkthrough');
  const text = el('textarea', { id: 'tests-text', rows: '16', cols: '60', spellcheck: 'false' });
  if (key) {
    name.value = new TextDecoder().decode(keyToBytes(key.slice(FOLDER.length, -'.walk'.length)));
    name.readOnly = true;
    text.value = new TextDecoder().decode(files.get(key) || new Uint8Array());
  }
  const problem = el('p', { id: 'tests-form-problem', role: 'alert' });
  const save = el('button', { type: 'submit' }, 'Save walkthrough');
  form.append(nameLabel, el('br'), textLabel, el('br'), text, el('br'), save, problem);
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    const base = unicodeToKey(name.value.trim());
    const wrong = base === '' ? 'is no file name' : nameProblem(base + '.walk');
    if (wrong) {
      problem.textContent = 'The name ' + wrong + '.';
      return;
    }
    const code = await played.write(walkKey(base), new TextEncoder().encode(text.value));
    if (code !== 0) {
      problem.textContent = 'The walkthrough was not saved (error ' + code + ').';
      return;
    }
    await runAll();
  });
  box.appendChild(form);
  (key ? text : name).focus();
}

function queued(fn) {
  state.pending++;
  const next = running.then(fn);
  running = next
    .catch((e) => {
      state.error = e.message;
      section.querySelector('#tests-summary').textContent = 'The tests could not run: ' + e.message;
    })
    .finally(() => state.pending--);
  return next;
}

function runAll() {
  return queued(async () => show(await play([], false)));
}

// The walkthrough's transcript stored as its .expected, then all run again.
function blessOne(key, name) {
  return queued(async () => {
    const base = key.slice(FOLDER.length, -'.walk'.length);
    const answer = await play([base], true);
    const blessed = answer.blessed.find((b) => keyOf(b.key) === base);
    if (!blessed) {
      section.querySelector('#tests-summary').textContent =
        name + ' was not blessed: its checks fail.';
      return;
    }
    const code = await played.write(
      FOLDER + base + '.expected',
      new TextEncoder().encode(blessed.transcript),
    );
    if (code !== 0) {
      section.querySelector('#tests-summary').textContent =
        name + '.expected was not saved (error ' + code + ').';
      return;
    }
    show(await play([], false));
  });
}

async function openPanel() {
  section.textContent = 'Loading the tests…';
  worker = new Worker('tests_panel/tests_worker.js');
  worker.onmessage = (e) => {
    const resolve = answers.get(e.data.id);
    answers.delete(e.data.id);
    if (resolve) resolve(e.data);
  };
  worker.onerror = (e) => {
    for (const resolve of answers.values()) resolve({ error: e.message || 'the worker failed' });
    answers.clear();
  };
  build();
  state.ready = true;
}

function shown() {
  opening = opening || openPanel();
  opening
    .then(() => runAll())
    .catch((e) => {
      state.error = e.message;
      section.textContent = 'The tests could not start: ' + e.message;
    });
}

addView('tests', 'Tests', section, shown);
// Once the panel is open, every save of the world (a room in the map's
// form, an edit in the game, another tab's) runs the tests again, in the
// worker, a moment after the last of a burst of writes.
let following = null;
played.onChange(() => {
  if (!state.ready || following) return;
  state.pending++; // a run is coming
  following = setTimeout(() => {
    following = null;
    state.pending--;
    runAll();
  }, 300);
});

// ---- Record ----

// Set by Record for the page it starts: that page's run is recorded.
const RECORD_NEXT = 'vorlan record next run';

function recordRun() {
  const recorder = new Recorder();
  const bar = el('p', { id: 'tests-recording', role: 'status' });
  const said = el('span', {}, 'Recording this run as a walkthrough: no input yet. ');
  const stop = el('button', { type: 'button', id: 'tests-stop' }, 'Stop recording');
  bar.append(said, stop);
  const play = document.getElementById('view-play');
  play.insertBefore(bar, play.querySelector('.game'));
  state.recording = 0;
  const listeners = page.bridge.inputListeners;
  const finish = () => {
    listeners.splice(listeners.indexOf(hear), 1);
    bar.remove();
    state.recording = null;
    state.recorded = recorder.inputs;
    saveRecording(recorder);
  };
  const hear = (kind, value) => {
    // The page going away ends the run as Q does: that is no end of it.
    if (kind === 'end' && page.bridge.ended) return;
    recorder.hear(kind, value);
    state.recording = recorder.inputs;
    said.textContent =
      'Recording this run as a walkthrough: ' +
      (recorder.inputs === 1 ? 'one input' : recorder.inputs + ' inputs') +
      '. ';
    if (recorder.ended) finish();
  };
  listeners.push(hear);
  stop.addEventListener('click', finish);
}

// The author names the recorded walkthrough; it is saved as Tests/NAME.walk
// and the Tests view opens on the verdicts.
async function saveRecording(recorder) {
  const taken = new Set((await played.files()).map(([k]) => k).filter((k) => k.startsWith(FOLDER)));
  const check = (typed) => {
    const base = unicodeToKey(typed.trim());
    if (base === '') return 'A walkthrough needs a name.';
    const wrong = nameProblem(base + '.walk');
    if (wrong) return 'The name ' + wrong + '.';
    return taken.has(walkKey(base)) ? 'There is a walkthrough of that name.' : '';
  };
  const answer = await ask({
    title: 'Save walkthrough',
    text:
      'The run is recorded: ' +
      (recorder.inputs === 1 ? 'one input' : recorder.inputs + ' inputs') +
      '. Its name? It is saved in the world as Tests/NAME.walk; Cancel drops it.',
    fields: [{ name: 'name', label: 'Walkthrough name', value: '', check }],
    actions: [{ label: 'Save', value: 'save' }],
  });
  if (!answer) return;
  const base = unicodeToKey(answer.values.name.trim());
  const code = await played.write(walkKey(base), new TextEncoder().encode(recorder.text()));
  if (code !== 0) {
    showMessage('The walkthrough was not saved (error ' + code + ').');
    return;
  }
  showView('tests');
}

// Called by the page once the game's parts are made and before it plays.
export function recordIfAsked() {
  if (!sessionStorage.getItem(RECORD_NEXT)) return;
  sessionStorage.removeItem(RECORD_NEXT);
  recordRun();
}
