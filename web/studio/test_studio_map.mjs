// Browser tests of the studio's map as an author reads it, in Chromium and
// Firefox ESR: lines that never pass under a box they do not join, labels
// inside their boxes, the first view, text never under 9 px (boxes named
// on hover and focus below that), a phone's width, the divider and the
// folded form, the arrow keys along the exits, "Find room", the findings'
// levels in words, and axe-core's A and AA checks of every view and
// dialogue.
//
// Usage: node test_studio_map.mjs SITE_DIR [--engine chromium|firefox]

import {
  assert,
  until,
  open,
  openMap,
  chooseRoom,
  plant,
  press,
  dialogue,
  runCases,
  TOWER_WORLD,
  axe,
} from './test_util.mjs';

// Four rooms east of each other, and a one-way exit north from the first
// to the last: the layout moves rooms aside, and a line that cannot run
// straight between them bends.
const CHAIN_WORLD = {
  'Vorlan.cfg': '1\r\nAa\r\n',
  Aa: ['Aa', '', '', '', '', 'Dd', '', 'Bb'],
  Bb: ['Bb', '', '', '', '', '', '', 'Cc', 'Aa'],
  Cc: ['Cc', '', '', '', '', '', '', 'Dd', 'Bb'],
  Dd: ['Dd', '', '', '', '', '', '', '', 'Cc'],
};

// Forty rooms in a row, east to west, the start at the west end.
const ROW_WORLD = { 'Vorlan.cfg': '1\r\nR01\r\n' };
for (let i = 1; i <= 40; ++i) {
  const n = (k) => 'R' + String(k).padStart(2, '0');
  ROW_WORLD[n(i)] = [
    n(i) + ' a long hall of the row',
    '',
    '',
    '',
    '',
    '',
    '',
    i < 40 ? n(i + 1) : '',
    i > 1 ? n(i - 1) : '',
  ];
}

// What the map draws wrongly: lines through boxes they do not join, texts
// outside their boxes, texts drawn under 9 px.
const faults = (page) =>
  page.evaluate(() => {
    const svg = document.getElementById('studio-map');
    const boxes = [...svg.querySelectorAll('[data-node]')].map((g) => {
      const [x, y] = /translate\(([-\d.]+),([-\d.]+)\)/.exec(g.getAttribute('transform')).slice(1);
      const r = g.querySelector('rect');
      return {
        g,
        id: g.dataset.node,
        x: +x,
        y: +y,
        w: +r.getAttribute('width'),
        h: +r.getAttribute('height'),
      };
    });
    // Liang-Barsky: does the segment enter the box (a pixel inside its edge)?
    const hits = ([x1, y1], [x2, y2], b) => {
      let t0 = 0;
      let t1 = 1;
      const dx = x2 - x1;
      const dy = y2 - y1;
      const sides = [
        [-dx, x1 - (b.x + 1)],
        [dx, b.x + b.w - 1 - x1],
        [-dy, y1 - (b.y + 1)],
        [dy, b.y + b.h - 1 - y1],
      ];
      for (const [p, q] of sides) {
        if (p === 0) {
          if (q < 0) return false;
        } else if (p < 0) t0 = Math.max(t0, q / p);
        else t1 = Math.min(t1, q / p);
      }
      return t0 < t1;
    };
    const out = [];
    for (const l of svg.querySelectorAll('.link')) {
      const pts = l
        .getAttribute('points')
        .trim()
        .split(/\s+/)
        .map((p) => p.split(',').map(Number));
      for (let i = 0; i + 1 < pts.length; ++i)
        for (const b of boxes)
          if (b.id !== l.dataset.from && b.id !== l.dataset.to && hits(pts[i], pts[i + 1], b))
            out.push('a line ' + l.dataset.from + '-' + l.dataset.to + ' under ' + b.g.textContent);
    }
    const v = svg.viewBox.baseVal;
    const scale = Math.min(svg.clientWidth / v.width, svg.clientHeight / v.height);
    for (const b of boxes)
      for (const t of b.g.querySelectorAll('text')) {
        const r = t.getBBox();
        if (r.x < -0.5 || r.y < -0.5 || r.x + r.width > b.w + 0.5 || r.y + r.height > b.h + 0.5)
          out.push('"' + t.textContent + '" outside its box');
        const px = parseFloat(getComputedStyle(t).fontSize) * scale;
        if (getComputedStyle(t).display !== 'none' && px < 9)
          out.push('"' + t.textContent + '" at ' + px.toFixed(1) + ' px');
      }
    return out;
  });

// Room boxes not wholly inside the map's area on the screen.
const cutOff = (page) =>
  page.evaluate(() => {
    const m = document.getElementById('studio-map').getBoundingClientRect();
    return [...document.querySelectorAll('#studio-map [data-node] rect')]
      .filter((r) => {
        const b = r.getBoundingClientRect();
        return (
          b.left < m.left - 1 ||
          b.top < m.top - 1 ||
          b.right > m.right + 1 ||
          b.bottom > m.bottom + 1
        );
      })
      .map((r) => r.parentElement.textContent);
  });

async function testLinesAndLabels(page, ctx) {
  for (const world of [null, TOWER_WORLD, CHAIN_WORLD]) {
    if (world) await plant(page, ctx, world);
    else await open(page, ctx.base);
    await openMap(page);
    const found = await faults(page);
    assert(found.length === 0, 'the map draws:\n' + found.join('\n'));
    assert((await cutOff(page)).length === 0, 'whole on opening: ' + (await cutOff(page)));
  }
  const bent = await page.evaluate(() =>
    [...document.querySelectorAll('#studio-map .link')].some(
      (l) => l.getAttribute('points').split(' ').length > 2,
    ),
  );
  assert(bent, 'a line bends around the boxes between');
}

async function testFirstViewAndSmallText(page, ctx) {
  await plant(page, ctx, ROW_WORLD);
  await openMap(page);
  // Forty rooms in a row cannot be read whole: the view opens at the
  // start, at the west end, the map's edge at the view's edge.
  const first = await page.evaluate(() => {
    const svg = document.getElementById('studio-map');
    const m = svg.getBoundingClientRect();
    const r = document
      .querySelector('#studio-map g.room[data-room="R01"] rect')
      .getBoundingClientRect();
    return {
      small: svg.classList.contains('small'),
      left: r.left - m.left,
      right: r.right - m.right,
    };
  });
  assert(!first.small, 'the first view can be read');
  assert(
    first.left > 0 && first.left < 40,
    'R01 at the left edge, whole: ' + JSON.stringify(first),
  );
  assert((await faults(page)).length === 0, 'the first view: ' + (await faults(page)));
  // Fit map: too small for text; the boxes name themselves on hover and focus.
  await press(page, 'Fit map');
  assert(
    await page.evaluate(() => document.getElementById('studio-map').classList.contains('small')),
    'small boxes at Fit map',
  );
  assert((await faults(page)).length === 0, 'no text under 9 px: ' + (await faults(page)));
  const box = await page.evaluate(() => {
    const r = document
      .querySelector('#studio-map g.room[data-room="R20"] rect')
      .getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  });
  await page.mouse.move(box[0], box[1]);
  const tip = () =>
    page.evaluate(() => {
      const t = document.getElementById('studio-tip');
      return t.hidden ? '' : t.textContent;
    });
  await until(page, 'the name on hover', () => !document.getElementById('studio-tip').hidden);
  assert((await tip()).startsWith('R20'), 'hover names R20: ' + (await tip()));
  await page.mouse.move(5, 5);
  await page.evaluate(() => document.querySelector('#studio-map g.room[data-room="R05"]').focus());
  assert((await tip()).startsWith('R05'), 'focus names R05: ' + (await tip()));
  // Zoomed in again the text comes back, never under 9 px on the way.
  for (let i = 0; i < 12; ++i) {
    await press(page, 'Zoom in');
    assert((await faults(page)).length === 0, 'zoom step ' + i + ': ' + (await faults(page)));
  }
  assert(
    await page.evaluate(() => !document.getElementById('studio-map').classList.contains('small')),
    'text again once zoomed in',
  );
}

async function testDividerFoldAndPhone(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  const width = () =>
    page.evaluate(() => document.getElementById('studio-map').getBoundingClientRect().width);
  const body = await page.evaluate(
    () => document.querySelector('.studio-body').getBoundingClientRect().width,
  );
  const w0 = await width();
  assert(w0 > body * 0.6, 'the map takes most of the width: ' + w0 + ' of ' + body);
  await page.focus('.studio-divider');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert((await width()) > w0 + 50, 'the arrow keys widen the map');
  const d = await page.evaluate(() => {
    const r = document.querySelector('.studio-divider').getBoundingClientRect();
    return [r.x + r.width / 2, r.y + 100];
  });
  await page.mouse.move(d[0], d[1]);
  await page.mouse.down();
  await page.mouse.move(d[0] - 400, d[1], { steps: 5 });
  await page.mouse.up();
  assert((await width()) < w0 - 100, 'a drag narrows it: ' + (await width()));
  await press(page, 'Hide form');
  assert(
    await page.evaluate(() => document.getElementById('studio-side').hidden),
    'the form folded',
  );
  assert((await width()) > body * 0.95, 'the map takes the width: ' + (await width()));
  await press(page, 'Show form');
  assert(
    await page.evaluate(() => !document.getElementById('studio-side').hidden),
    'the form back',
  );
  // A phone: the map, then the form below it, both within the width.
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await open(page, ctx.base);
  await openMap(page);
  // (by keyboard: the first view shows the part around the start)
  await page.evaluate(() =>
    document.querySelector('#studio-map g.room[data-room="Kitchen"]').focus(),
  );
  await page.keyboard.press('Enter');
  await until(
    page,
    'Kitchen',
    () => document.querySelector('#studio-form h2').textContent === 'Room Kitchen',
  );
  const phone = await page.evaluate(() => {
    const m = document.getElementById('studio-map').getBoundingClientRect();
    const f = document.getElementById('studio-form').getBoundingClientRect();
    return { scroll: document.documentElement.scrollWidth, m: m.toJSON(), f: f.toJSON() };
  });
  assert(phone.scroll <= 390, 'no sideways scroll: ' + phone.scroll);
  assert(phone.m.right <= 390 && phone.f.right <= 390 && phone.f.left >= 0, JSON.stringify(phone));
  assert(phone.f.top >= phone.m.bottom, 'the form below the map');
}

async function testArrowsFollowExitsAndFind(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  await page.evaluate(() =>
    document.querySelector('#studio-map g.room[data-room="Tower"]').focus(),
  );
  const at = () => page.evaluate(() => document.activeElement.dataset.room);
  const said = (text) =>
    until(
      page,
      'the live region: ' + text,
      (t) => document.getElementById('studio-live').textContent === t,
      text,
    );
  await page.keyboard.press('ArrowDown');
  assert((await at()) === 'Shore', 'down the south exit to Shore: ' + (await at()));
  await page.keyboard.press('ArrowRight');
  assert((await at()) === 'Shore', 'no east exit: Shore stays');
  await said('No east exit');
  await page.keyboard.press('PageUp');
  assert((await at()) === 'Shore', 'no up exit: Shore stays');
  await said('No up exit');
  await page.keyboard.press('ArrowLeft');
  assert((await at()) === 'Yard', 'west to Yard');
  await page.keyboard.press('PageDown');
  await said('No down exit');
  await page.keyboard.press('ArrowRight');
  assert((await at()) === 'Shore', 'east back to Shore');
  // Find room: by any line, by the file name, and nothing.
  const find = async (text) => {
    await page.evaluate(() => (document.getElementById('studio-find').value = ''));
    await page.type('#studio-find', text);
    await page.keyboard.press('Enter');
  };
  await find('mud');
  await until(
    page,
    'Yard found',
    () => document.querySelector('#studio-form h2').textContent === 'Room Yard',
  );
  const found = await page.evaluate(() => ({
    chosen: document.querySelector('#studio-map g.room.chosen').dataset.room,
    field: document.activeElement.labels && document.activeElement.labels[0].textContent,
    list: document.getElementById('studio-found').textContent,
  }));
  assert(found.chosen === 'Yard' && found.field === 'Description line 1', JSON.stringify(found));
  assert(found.list.includes('Yard (line 2: Mud.)'), found.list);
  await find('TOW');
  await until(
    page,
    'Tower found',
    () => document.querySelector('#studio-form h2').textContent === 'Room Tower',
  );
  const list = await page.evaluate(() => document.getElementById('studio-found').textContent);
  assert(list.startsWith('Tower') && list.includes('Shore (line 1'), 'the name first: ' + list);
  await find('zzz');
  await said('No room holds zzz.');
}

// Each finding says its level in words; the heading counts them.
async function testFindingLevels(page, ctx) {
  await open(page, ctx.base);
  await openMap(page);
  const f = await page.evaluate(() => ({
    heading: document.getElementById('studio-findings-heading').textContent,
    items: [...document.querySelectorAll('#studio-findings li')].map((l) => l.textContent),
  }));
  const level = (w) => f.items.filter((t) => t.startsWith(w + ':')).length;
  assert(
    f.items.length && f.items.every((t) => /^(Problem|Warning|Note): /.test(t)),
    f.items.join('\n'),
  );
  const words = (n, w) => n + ' ' + w + (n === 1 ? '' : 's');
  assert(
    f.heading ===
      'Findings: ' +
        [
          words(level('Problem'), 'problem'),
          words(level('Warning'), 'warning'),
          words(level('Note'), 'note'),
        ].join(', '),
    f.heading,
  );
}

async function testAccessibilityOfEveryViewAndDialogue(page, ctx) {
  await plant(page, ctx, TOWER_WORLD);
  await openMap(page);
  await chooseRoom(page, 'Shore');
  await page.type('#studio-find', 'tow');
  await page.keyboard.press('Enter');
  await until(page, 'found', () => document.querySelectorAll('#studio-found button').length > 1);
  await page.click('#studio-list-box summary');
  await axe(page, ctx, 'the map, a room, the rooms found, the list');
  for (const [button, title] of [
    ['Rename room', 'Rename room'],
    ['Delete room', 'Delete room'],
    ['Connect', 'Connect'],
  ]) {
    await press(page, button);
    await dialogue(page, title);
    await axe(page, ctx, title);
    await page.keyboard.press('Escape');
    await until(page, 'closed', () => !document.querySelector('dialog[open]'));
  }
  await press(page, 'New room');
  await until(page, 'New room', () => document.getElementById('studio-new').open);
  await axe(page, ctx, 'New room');
  await page.keyboard.press('Escape');
  await press(page, 'Start here');
  await until(page, 'a step', () => !document.querySelector('#studio-steps li.none'));
  await press(page, 'Undo');
  await until(page, 'undone', () => !!document.querySelector('#studio-steps li.undone'));
  await press(page, 'Hide form');
  for (let i = 0; i < 8; ++i) await press(page, 'Zoom out');
  await axe(page, ctx, 'the folded form, the steps, the map too small for text');
}

runCases([
  testLinesAndLabels,
  testFirstViewAndSmallText,
  testDividerFoldAndPhone,
  testArrowsFollowExitsAndFind,
  testFindingLevels,
  testAccessibilityOfEveryViewAndDialogue,
]);
