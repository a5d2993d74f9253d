// The studio's changes beyond a room's own lines, each one step that can be
// undone: "Rename room", "Delete room", "Connect", "Start here"; "Undo"
// and "Redo" (also Ctrl+Z and Ctrl+Shift+Z outside a text field) with the
// list of steps; and "Find room".

import { ask, confirmAction } from '../src/dialog.js';
import { nameProblem, unicodeToKey } from '../src/names.js';
import { el } from './room_form.js';
import { EXIT_WORDS } from './map_view.js';

const OPPOSITE = [1, 0, 3, 2, 5, 4];

export class Actions {
  // studio: { bar, side, world, map, form, view, choose, refresh, say,
  // setLeft, chosenKey, unchoose }
  constructor(studio) {
    this.s = studio;
    // One step at a time: a key held down queues its undos.
    this.busy = Promise.resolve();
    const bar = studio.bar;
    const button = (text, fn) => {
      const b = el('button', { type: 'button' }, text);
      b.addEventListener('click', () => this.one(fn));
      bar.appendChild(b);
      return b;
    };
    this.roomButtons = [
      button('Rename room', () => this.rename()),
      button('Delete room', () => this.remove()),
      button('Connect', () => this.connect()),
      button('Start here', () => this.start()),
    ];
    this.undoButton = button('Undo', () => this.undo());
    this.redoButton = button('Redo', () => this.redo());
    this.fold = button('Hide form', () => this.toggleForm());
    this.fold.setAttribute('aria-controls', 'studio-side');
    this.fold.setAttribute('aria-expanded', 'true');
    // Find room: the rooms found as buttons; the first is chosen.
    const search = el('form', { role: 'search', class: 'studio-find' });
    const input = el('input', { id: 'studio-find', type: 'search', autocomplete: 'off' });
    search.append(el('label', { for: 'studio-find' }, 'Find room'), input);
    search.appendChild(el('button', { type: 'submit' }, 'Find'));
    search.addEventListener('submit', (e) => {
      e.preventDefault();
      this.find(input.value);
    });
    bar.appendChild(search);
    this.found = el('ul', { id: 'studio-found', 'aria-label': 'Rooms found' });
    bar.after(this.found);
    const history = el('section', { 'aria-labelledby': 'studio-steps-heading' });
    history.append(
      el('h2', { id: 'studio-steps-heading' }, 'Steps'),
      el('ol', { id: 'studio-steps' }),
    );
    studio.side.prepend(history);
    this.onKey = (e) => this.key(e);
    document.addEventListener('keydown', this.onKey);
    this.steps();
  }

  // The studio's keys leave the page with it.
  dispose() {
    document.removeEventListener('keydown', this.onKey);
  }

  one(fn) {
    const next = this.busy.then(fn);
    this.busy = next.catch(() => {});
    return next;
  }

  chosen() {
    const key = this.s.chosenKey();
    const room = key && this.s.map.rooms.find((r) => r.key === key);
    if (!room) this.s.form.say('Choose a room on the map first.', true);
    return room || null;
  }

  // After a step: the map again, the room of the form opened as it is now.
  async after(answer, key, line) {
    if (answer.error) {
      this.s.form.say(answer.error, true);
      this.s.say(answer.error);
      return false;
    }
    await this.s.refresh();
    const now = key && this.s.map.rooms.find((r) => r.key === key);
    if (now) {
      this.s.view.focusRoom(now.file);
      await this.s.choose(now.key, line);
    } else if (!this.s.map.rooms.some((r) => r.key === this.s.chosenKey())) {
      this.s.unchoose();
    }
    return true;
  }

  async rename() {
    const room = this.chosen();
    if (!room) return;
    const taken = new Set(this.s.map.rooms.map((r) => r.file.toUpperCase()));
    const answer = await ask({
      title: 'Rename room',
      text: 'Every exit, start and marker that names ' + room.file + ' gets the new name.',
      fields: [
        {
          name: 'name',
          label: 'New name',
          value: room.file,
          check: (v) => {
            const name = v.trim();
            if (!name) return 'A room needs a name.';
            const problem = nameProblem(unicodeToKey(name));
            if (problem) return 'The name ' + name + ' ' + problem + '.';
            if (name === room.file) return 'That is its name already.';
            if (taken.has(name.toUpperCase()) && name.toUpperCase() !== room.file.toUpperCase())
              return 'There is a room of that name already.';
            return '';
          },
        },
      ],
      actions: [{ label: 'Rename room', value: 'rename' }],
    });
    if (!answer) return;
    const a = await this.s.world.rename(room.key, answer.values.name);
    this.s.setLeft(a.left || []);
    if (await this.after(a, a.key)) {
      const more = a.left && a.left.length ? ' ' + a.left.length + ' left as findings.' : '';
      this.s.form.say('Renamed ' + a.renamed + ' to ' + a.to + '.' + more);
    }
  }

  async remove() {
    const room = this.chosen();
    if (!room) return;
    const naming = this.s.map.rooms.filter((r) => r.ways.some((w) => w.to === room.file));
    const yes = await confirmAction({
      title: 'Delete room',
      text:
        'Delete the room ' +
        room.file +
        '? ' +
        (naming.length
          ? 'Exits of ' +
            naming.map((r) => r.file).join(', ') +
            ' lead to it; they will show as findings.'
          : 'No other room leads to it.') +
        ' Undo brings it back.',
      action: 'Delete room',
    });
    if (!yes) return;
    this.s.setLeft([]);
    const a = await this.s.world.deleteRoom(room.key);
    if (await this.after(a, null)) {
      this.s.form.say('Deleted ' + a.deleted + '.');
      this.s.say('Deleted ' + a.deleted + '.');
    }
  }

  // From the chosen room; from a drag, the rooms and the direction their
  // places suggest.
  async connect(fromKey, toKey, exit) {
    const from = fromKey ? this.s.map.rooms.find((r) => r.key === fromKey) : this.chosen();
    if (!from) return;
    const others = this.s.map.rooms;
    const busy = (i) => from.ways.find((w) => w.exit === i && w.command === null);
    const dirs = EXIT_WORDS.map((w, i) => [
      String(i),
      busy(i) ? w + ' (leads to ' + busy(i).name + ')' : w,
    ]);
    const firstFree = EXIT_WORDS.findIndex((w, i) => !busy(i));
    const answer = await ask({
      title: 'Connect',
      text: 'An exit from ' + from.file + ' to another room.',
      fields: [
        {
          name: 'to',
          label: 'To the room',
          options: others.map((r) => [r.key, r.file]),
          value: toKey || (others.find((r) => r.key !== from.key) || from).key,
        },
        {
          name: 'direction',
          label: 'Direction',
          options: dirs,
          value: String(exit !== undefined && exit >= 0 ? exit : Math.max(firstFree, 0)),
          check: (v) => (busy(Number(v)) ? 'That exit leads somewhere already.' : ''),
        },
        {
          name: 'back',
          label: 'The way back',
          options: [
            ['yes', 'an exit back the opposite way'],
            ['no', 'none: one way'],
          ],
        },
      ],
      actions: [{ label: 'Connect', value: 'connect' }],
    });
    if (!answer) return;
    const direction = Number(answer.values.direction);
    const to = answer.values.to;
    const a = await this.s.world.connect(from.key, direction, to, answer.values.back === 'yes');
    this.s.setLeft([]);
    if (await this.after(a, from.key)) {
      const text =
        'Connected ' +
        a.connected +
        ' ' +
        EXIT_WORDS[direction] +
        ' to ' +
        a.to +
        (a.back ? ', and ' + a.to + ' ' + EXIT_WORDS[OPPOSITE[direction]] + ' back.' : '.') +
        (a.note ? ' ' + a.note : '');
      this.s.form.say(text);
      this.s.say(text);
    }
  }

  async start() {
    const room = this.chosen();
    if (!room) return;
    const a = await this.s.world.setStart(room.key);
    if (await this.after(a, room.key)) {
      this.s.form.say('The world starts in ' + a.start + '.');
      this.s.say('The world starts in ' + a.start + '.');
    }
  }

  async undo() {
    await this.replay(() => this.s.world.undo(), 'Undone');
  }

  async redo() {
    await this.replay(() => this.s.world.redo(), 'Made again');
  }

  async replay(fn, done) {
    const key = this.s.chosenKey();
    const a = await fn();
    this.s.setLeft([]);
    if (await this.after(a, key)) {
      this.s.form.say(done + ': ' + a.step + '.');
      this.s.say(done + ': ' + a.step + '.');
    }
    this.steps();
  }

  // The steps by name, the undone ones after them.
  steps() {
    const ol = document.getElementById('studio-steps');
    if (!ol) return;
    const w = this.s.world;
    ol.innerHTML = '';
    for (const step of w.done) ol.appendChild(el('li', {}, step.name));
    for (const step of [...w.undone].reverse())
      ol.appendChild(el('li', { class: 'undone' }, step.name + ' (undone)'));
    if (!w.done.length && !w.undone.length)
      ol.appendChild(el('li', { class: 'none' }, 'No changes yet.'));
    this.undoButton.disabled = !w.done.length;
    this.redoButton.disabled = !w.undone.length;
  }

  key(e) {
    if (document.getElementById('studio').hidden || document.querySelector('dialog[open]')) return;
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== 'z') return;
    const t = e.target;
    if (t.closest && t.closest('input, textarea, select, [contenteditable], .xterm')) return;
    e.preventDefault();
    this.one(() => (e.shiftKey ? this.redo() : this.undo()));
  }

  toggleForm() {
    const side = document.getElementById('studio-side');
    const open = side.hidden;
    side.hidden = !open;
    document.querySelector('#studio .studio-body').classList.toggle('folded', !open);
    this.fold.textContent = open ? 'Hide form' : 'Show form';
    this.fold.setAttribute('aria-expanded', String(open));
    this.s.view.apply();
  }

  async find(text) {
    const { found } = await this.s.world.find(text);
    this.found.innerHTML = '';
    if (!found.length) {
      this.s.say('No room holds ' + text.trim() + '.');
      this.found.appendChild(el('li', {}, 'No room holds "' + text.trim() + '".'));
      return;
    }
    for (const f of found) {
      const b = el(
        'button',
        { type: 'button', class: 'found' },
        f.file + (f.line ? ' (line ' + f.line + ': ' + f.text.trim() + ')' : ''),
      );
      b.addEventListener('click', () => this.show(f));
      const li = el('li');
      li.appendChild(b);
      this.found.appendChild(li);
    }
    this.s.say(
      found.length +
        (found.length === 1 ? ' room' : ' rooms') +
        ' found; ' +
        found[0].file +
        ' chosen.',
    );
    await this.show(found[0]);
  }

  async show(f) {
    this.s.view.focusRoom(f.file, true);
    await this.s.choose(f.key, f.line || undefined);
  }
}
