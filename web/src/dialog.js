// The page's own dialogues, in place of the browser's confirm() and prompt():
// a modal <dialog> (the browser keeps focus inside it and makes the rest of
// the page inert), named by its title for screen readers; Esc cancels.
//
//   const answer = await ask({
//     title: 'Delete room',
//     text: 'Delete "Tower"? Two exits name it.',
//     fields: [{ name: 'room', label: 'New name', value: 'Tower', check: (v) => '' }],
//     actions: [{ label: 'Delete', value: 'delete' }],
//   });
//
// resolves to null when cancelled (Esc, or the Cancel button), else to
// { action, values: { [field name]: string } }. A field's check returns an
// error text ('' when the value will do); the dialogue stays open, the text
// shown beside the field, until every check passes.

let count = 0;

function fieldRow(dialog, field, id) {
  const row = document.createElement('p');
  const label = document.createElement('label');
  label.htmlFor = id;
  label.textContent = field.label;
  let input;
  if (field.options) {
    input = document.createElement('select');
    for (const [value, text] of field.options) {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      input.appendChild(option);
    }
  } else {
    input = document.createElement('input');
    input.type = 'text';
    input.autocomplete = 'off';
    input.spellcheck = false;
  }
  input.id = id;
  input.name = field.name;
  if (field.value !== undefined) input.value = field.value;
  const error = document.createElement('span');
  error.id = id + '-error';
  error.className = 'dialog-error';
  error.setAttribute('role', 'alert');
  input.setAttribute('aria-describedby', error.id);
  row.append(label, ' ', input, ' ', error);
  dialog.form.appendChild(row);
  return { field, input, error };
}

// The dialogue's frame: its title, its text and its form.
function frame(n, title, text) {
  const dialog = document.createElement('dialog');
  dialog.className = 'page-dialog';
  dialog.setAttribute('aria-labelledby', 'dialog-title-' + n);
  const heading = document.createElement('h2');
  heading.id = 'dialog-title-' + n;
  heading.textContent = title;
  const form = document.createElement('form');
  form.method = 'dialog';
  dialog.form = form;
  dialog.append(heading);
  if (text) {
    const body = document.createElement('p');
    body.id = 'dialog-text-' + n;
    body.textContent = text;
    dialog.setAttribute('aria-describedby', body.id);
    dialog.append(body);
  }
  dialog.append(form);
  return dialog;
}

// The actions' buttons, then the cancelling one (returned).
function actionButtons(dialog, actions, cancel) {
  const buttons = document.createElement('p');
  buttons.className = 'dialog-actions';
  for (const a of actions) {
    const b = document.createElement('button');
    b.type = 'submit';
    b.value = a.value;
    b.textContent = a.label;
    buttons.appendChild(b);
  }
  const cancelButton = document.createElement('button');
  cancelButton.type = 'button';
  cancelButton.textContent = cancel;
  buttons.appendChild(cancelButton);
  dialog.form.appendChild(buttons);
  return cancelButton;
}

// The fields' values, each field's problem shown beside it; null (the
// focus on the first field with a problem) when there is one.
function checkedValues(rows) {
  const values = {};
  let ok = true;
  for (const { field, input, error } of rows) {
    values[field.name] = input.value;
    const problem = field.check ? field.check(input.value) : '';
    error.textContent = problem;
    input.setAttribute('aria-invalid', String(Boolean(problem)));
    if (problem && ok) {
      ok = false;
      input.focus();
    }
  }
  return ok ? values : null;
}

// Opens a dialogue; see above.
export function ask({ title, text = '', fields = [], actions = [], cancel = 'Cancel' }) {
  const n = ++count;
  const dialog = frame(n, title, text);
  const rows = fields.map((f, i) => fieldRow(dialog, f, 'dialog-' + n + '-' + i));
  const cancelButton = actionButtons(dialog, actions, cancel);
  document.body.appendChild(dialog);

  // Focus goes back where it was once the dialogue is answered.
  const opener = document.activeElement;
  return new Promise((resolve) => {
    let answered = false;
    const finish = (answer) => {
      if (answered) return;
      answered = true;
      if (dialog.open) dialog.close();
      dialog.remove();
      if (opener && opener.isConnected && typeof opener.focus === 'function') opener.focus();
      resolve(answer);
    };
    cancelButton.onclick = () => finish(null);
    dialog.addEventListener('cancel', (e) => {
      e.preventDefault();
      finish(null);
    });
    dialog.form.addEventListener('submit', (e) => {
      e.preventDefault();
      const values = checkedValues(rows);
      if (!values) return;
      const action = (e.submitter && e.submitter.value) || (actions[0] && actions[0].value);
      finish({ action, values });
    });
    dialog.showModal();
    (rows.length ? rows[0].input : cancelButton.parentNode.firstChild).focus();
    // A value given is selected, so that typing replaces it.
    if (rows.length && rows[0].input.select) rows[0].input.select();
  });
}

// A yes-or-no question: resolves to true for the action, false otherwise.
export async function confirmAction({ title, text, action }) {
  const answer = await ask({ title, text, actions: [{ label: action, value: 'yes' }] });
  return answer !== null;
}
