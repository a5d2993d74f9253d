// The studio's parts on the page: the toolbar, the map's pane, the divider
// and the side with the room form, the findings and the rooms as a list.
// The divider moves with a drag or the arrow keys.

import { el } from './room_form.js';

const HELP =
  'Tab to the map; the arrow keys follow the exits (Page Up and Page Down for up and down), ' +
  'Enter opens the room. + and − zoom, Shift with the arrows pans, 0 fits the map. ' +
  'Drag from a room to another to connect them. Dashed lines are TAKE, LOOK and READ; ' +
  'boxes marked "no such room" are names that no file holds.';

function mapPane() {
  const pane = el('div', { class: 'map-pane' });
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('id', 'studio-map');
  svg.setAttribute('role', 'group');
  svg.setAttribute('aria-label', 'Map of the world');
  svg.setAttribute('aria-describedby', 'studio-map-help');
  // The rooms take Tab, not the picture around them.
  svg.setAttribute('tabindex', '-1');
  const tip = el('div', { class: 'map-tip', id: 'studio-tip', 'aria-hidden': 'true', hidden: '' });
  pane.append(svg, tip, el('p', { class: 'map-help', id: 'studio-map-help' }, HELP));
  return { pane, svg, tip };
}

function aboutBox(onList) {
  const about = el('aside', { class: 'studio-about', 'aria-label': 'Findings and rooms' });
  about.appendChild(el('h2', { id: 'studio-findings-heading' }, 'Findings'));
  about.appendChild(
    el('ul', { id: 'studio-findings', 'aria-labelledby': 'studio-findings-heading' }),
  );
  const details = el('details', { id: 'studio-list-box' });
  details.appendChild(el('summary', {}, 'Rooms and their exits, as a list'));
  details.appendChild(el('ul', { id: 'studio-list' }));
  details.addEventListener('toggle', () => details.open && onList());
  about.appendChild(details);
  return about;
}

// The parts, in the section emptied; onList when the list is opened.
export function layOut(section, onList) {
  section.innerHTML = '';
  const bar = el('div', { class: 'studio-bar', role: 'toolbar', 'aria-label': 'Map' });
  const body = el('div', { class: 'studio-body' });
  const { pane, svg, tip } = mapPane();
  const divider = el('div', {
    class: 'studio-divider',
    role: 'separator',
    tabindex: '0',
    'aria-orientation': 'vertical',
    'aria-label': 'Width of the map',
    'aria-controls': 'studio-side',
    'aria-valuemin': '20',
    'aria-valuemax': '90',
  });
  const formEl = el('form', { class: 'room-form', id: 'studio-form' });
  const side = el('div', { class: 'studio-side', id: 'studio-side' });
  const about = aboutBox(onList);
  side.append(formEl, about);
  body.append(pane, divider, side);
  const live = el('p', { id: 'studio-live', class: 'visually-hidden', role: 'status' });
  section.append(bar, body, live);
  return { bar, body, svg, tip, divider, formEl, side, about };
}

// A button of the toolbar.
export function barButton(bar, text, fn, attrs = {}) {
  const b = el('button', { type: 'button', ...attrs }, text);
  b.addEventListener('click', fn);
  bar.appendChild(b);
  return b;
}

// The divider between the map and the form: dragged, or moved with the
// arrow keys; the map's share of the width. changed() after each move.
export function resizable(body, divider, side, changed) {
  let share = 70;
  const set = (v) => {
    share = Math.min(90, Math.max(20, Math.round(v)));
    body.style.setProperty('--map-share', share + '%');
    divider.setAttribute('aria-valuenow', String(share));
    changed();
  };
  set(share);
  divider.addEventListener('pointerdown', (e) => {
    divider.setPointerCapture(e.pointerId);
    const move = (m) => {
      const r = body.getBoundingClientRect();
      set(((m.clientX - r.left) / r.width) * 100);
    };
    const up = () => {
      divider.removeEventListener('pointermove', move);
      divider.removeEventListener('pointerup', up);
    };
    divider.addEventListener('pointermove', move);
    divider.addEventListener('pointerup', up);
  });
  divider.addEventListener('keydown', (e) => {
    const step = { ArrowLeft: -5, ArrowRight: 5, Home: -100, End: 100 }[e.key];
    if (step === undefined) return;
    e.preventDefault();
    set(share + step);
  });
  side.dataset.share = String(share);
}
