// The room form: a room's twelve lines as fields named for what they hold,
// each with its length against the 80 characters a line keeps and the
// line as the game will show it (a character without a code page 437 form
// becomes "?"); exits offer the world's room names.

import { ROOM_LINES, ROOM_LINE_LENGTH } from '../src/rules.js';

export const FIELDS = [
  'Title line',
  'Description line 1',
  'Description line 2',
  'Description line 3',
  'Description line 4',
  'North exit',
  'South exit',
  'East exit',
  'West exit',
  'Up exit',
  'Down exit',
  'Item list',
];
const LIMIT = ROOM_LINE_LENGTH;

export class RoomForm {
  constructor(form, world, handlers) {
    this.form = form;
    this.world = world;
    this.handlers = handlers;
    this.room = null;
    this.build();
  }

  build() {
    const f = this.form;
    f.innerHTML = '';
    this.heading = el('h2', { id: 'studio-form-heading' }, 'No room chosen');
    f.appendChild(this.heading);
    f.setAttribute('aria-labelledby', 'studio-form-heading');
    this.inputs = FIELDS.map((label, i) => {
      const id = 'studio-line-' + (i + 1);
      const row = el('div', { class: 'field' });
      row.appendChild(el('label', { for: id }, label));
      const input = el('input', {
        id,
        type: 'text',
        maxlength: String(LIMIT),
        autocomplete: 'off',
        spellcheck: 'false',
      });
      if (i >= 5 && i <= 10) input.setAttribute('list', 'studio-room-names');
      const count = el('span', { class: 'count', id: id + '-count' });
      const shows = el('output', { class: 'shows', id: id + '-shows', for: id });
      input.setAttribute('aria-describedby', count.id + ' ' + shows.id);
      input.addEventListener('input', () => this.update(i));
      row.append(input, count, shows);
      f.appendChild(row);
      return { input, count, shows };
    });
    f.appendChild(el('datalist', { id: 'studio-room-names' }));
    const buttons = el('div', { class: 'buttons' });
    this.saveButton = el('button', { type: 'submit' }, 'Save room');
    this.playButton = el('button', { type: 'button' }, 'Play from here');
    buttons.append(this.saveButton, this.playButton);
    f.appendChild(buttons);
    this.status = el('p', { class: 'status', role: 'status' });
    f.appendChild(this.status);
    // After a refused save: the room as it is now, in place of the edit.
    this.reopen = el(
      'button',
      { type: 'button', class: 'reopen', hidden: '' },
      'Open the room again',
    );
    this.reopen.addEventListener('click', () => this.room && this.open(this.room.key, 1));
    f.appendChild(this.reopen);
    f.addEventListener('submit', (e) => {
      e.preventDefault();
      this.save();
    });
    this.playButton.addEventListener('click', () => this.room && this.handlers.play(this.room.key));
    this.enable(false);
  }

  enable(on) {
    for (const { input } of this.inputs) input.disabled = !on;
    this.saveButton.disabled = !on;
    this.playButton.disabled = !on;
  }

  // No room in the form (its room was deleted or renamed away).
  clear() {
    this.room = null;
    this.heading.textContent = 'No room chosen';
    for (const { input, count, shows } of this.inputs) {
      input.value = '';
      count.textContent = '';
      shows.textContent = '';
    }
    this.enable(false);
  }

  names(files) {
    const list = this.form.querySelector('#studio-room-names');
    list.innerHTML = '';
    for (const f of files) list.appendChild(el('option', { value: f }));
  }

  async open(key, line) {
    await this.world.reload();
    const room = await this.world.room(key);
    if (room.error) {
      this.say(room.error);
      return;
    }
    this.room = { ...room, opened: this.world.files.get(room.key) };
    this.heading.textContent = 'Room ' + room.file;
    room.lines.forEach((text, i) => {
      this.inputs[i].input.value = text;
    });
    for (let i = 0; i < ROOM_LINES; ++i) await this.update(i);
    this.enable(true);
    this.say('');
    if (line >= 1 && line <= ROOM_LINES) this.inputs[line - 1].input.focus();
  }

  async update(i) {
    const { input, count, shows } = this.inputs[i];
    const p = await this.world.preview(input.value);
    count.textContent = `${p.length}/${LIMIT}`;
    count.classList.toggle('full', p.length >= LIMIT);
    shows.textContent = p.shows;
    shows.classList.toggle('differs', p.shows !== input.value);
  }

  lines() {
    return this.inputs.map(({ input }) => input.value);
  }

  async save() {
    if (!this.room) return;
    const r = this.room;
    const answer = await this.world.save(r.key, r.opened, r.version, this.lines());
    if (answer.error) {
      this.say(answer.error, true);
      this.reopen.hidden = false;
      return;
    }
    this.room = { ...r, version: answer.version, opened: this.world.files.get(r.key) };
    this.say('Saved ' + answer.saved + '.');
    await this.handlers.saved(r.key);
  }

  say(text, bad) {
    this.reopen.hidden = true;
    this.status.textContent = text;
    this.status.classList.toggle('bad', !!bad);
  }
}

export function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}
