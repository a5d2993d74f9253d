// "New room": its dialogue (the name, and the exit of the chosen room that
// leads to it) and the room made by the studio's module.

import { nameProblem, unicodeToKey } from '../src/names.js';
import { ROOM_NAME_LENGTH } from '../src/rules.js';
import { el } from './room_form.js';
import { EXIT_WORDS } from './map_view.js';

function fields(f) {
  const name = el('input', {
    id: 'studio-new-name',
    type: 'text',
    maxlength: String(ROOM_NAME_LENGTH),
    autocomplete: 'off',
    required: '',
  });
  f.append(el('label', { for: 'studio-new-name' }, 'Name of the new room'), name);
  const dir = el('select', { id: 'studio-new-direction' });
  dir.appendChild(el('option', { value: '-1' }, 'not linked'));
  EXIT_WORDS.forEach((w, i) => dir.appendChild(el('option', { value: String(i) }, w)));
  const dirLabel = el(
    'label',
    { for: 'studio-new-direction', id: 'studio-new-direction-label' },
    'Linked from the chosen room to the',
  );
  f.append(dirLabel, dir);
  return { name, dir };
}

// The room made, linked from the chosen room when a direction is chosen;
// the refusal in the dialogue's status otherwise. studio: { world, form,
// view, refresh, choose, setLeft }
async function create(studio, d, name, dir, status) {
  const { world, form } = studio;
  const direction = Number(dir.value);
  const from = direction >= 0 && form.room ? form.room : null;
  // Names the page would refuse in a zip or a folder are refused here too,
  // so that every world built here can be saved and opened again.
  const problem = nameProblem(unicodeToKey(name.value.trim()));
  if (problem && name.value.trim()) {
    status.textContent = 'The name ' + name.value.trim() + ' ' + problem + '.';
    return;
  }
  const answer = await world.newRoom(
    name.value,
    from && from.key,
    from && from.opened,
    from ? direction : -1,
    from ? from.version : '',
  );
  if (answer.error && !answer.created) {
    status.textContent = answer.error;
    return;
  }
  d.close();
  studio.setLeft([]);
  await studio.refresh();
  studio.view.focusRoom(answer.created);
  await studio.choose(answer.key);
  const linked = from ? ', linked ' + EXIT_WORDS[direction] + ' of ' + from.file : '';
  form.say(answer.error || 'Made ' + answer.created + linked + '.', !!answer.error);
}

export function newRoomDialog(studio) {
  const d = el('dialog', { id: 'studio-new', 'aria-labelledby': 'studio-new-heading' });
  const f = el('form', { method: 'dialog' });
  f.appendChild(el('h2', { id: 'studio-new-heading' }, 'New room'));
  const { name, dir } = fields(f);
  const status = el('p', { class: 'status bad', role: 'alert', id: 'studio-new-status' });
  const createButton = el('button', { type: 'submit', value: 'create' }, 'Create room');
  const cancel = el('button', { type: 'button' }, 'Cancel');
  cancel.addEventListener('click', () => d.close());
  f.append(status, el('div', { class: 'buttons' }));
  f.lastChild.append(createButton, cancel);
  f.addEventListener('submit', (e) => {
    e.preventDefault();
    return create(studio, d, name, dir, status);
  });
  d.appendChild(f);
  return d;
}

export function openNewRoom(form) {
  const d = document.getElementById('studio-new');
  document.getElementById('studio-new-name').value = '';
  document.getElementById('studio-new-status').textContent = '';
  const dir = document.getElementById('studio-new-direction');
  const label = document.getElementById('studio-new-direction-label');
  label.textContent = form.room
    ? 'Linked from ' + form.room.file + ' to the'
    : 'Linked (choose a room first)';
  dir.disabled = !form.room;
  dir.value = '-1';
  d.showModal();
}
