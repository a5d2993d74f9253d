// For the browser tests only (build.sh --test puts it in the site): the
// screen's text, the cursor, what the program does, and ways to make the
// store fail. A site built for players has no such file.
import { writeSteps } from './storage.js';

// The store's faults the tests ask for: every write refused with a code
// (nothing journalled); commits that never come, the writes left in the
// journal; commits refused with a code once journalled.
function storeFaults() {
  const faults = { refuse: 0, dropCommits: false, failCommits: 0 };
  const { journal, commit } = writeSteps;
  writeSteps.journal = (...args) => (faults.refuse ? null : journal(...args));
  writeSteps.commit = (...args) =>
    faults.refuse ||
    (faults.dropCommits ? new Promise(() => {}) : faults.failCommits || commit(...args));
  return faults;
}

// fn called once, just after the next timed wait (a tune, a pause) began.
function timedWaitHook(bridge) {
  let next = null;
  const waitKey = bridge.waitKey.bind(bridge);
  bridge.waitKey = (ms) => {
    const began = bridge.stats.timedWaits;
    const waiting = waitKey(ms);
    if (next && bridge.stats.timedWaits > began) {
      setTimeout(next, 0);
      next = null;
    }
    return waiting;
  };
  return (fn) => (next = fn);
}

export function install(page) {
  const faults = storeFaults();
  const onTimedWait = timedWaitHook(page.bridge);
  const { screen, bridge } = page;
  const downloads = [];
  const realDownload = page.download;
  page.download = (bytes, name, type) => {
    downloads.push({ name, bytes: Array.from(bytes) });
    realDownload(bytes, name, type);
  };
  const copied = [];
  document.addEventListener('copy', (e) =>
    copied.push(e.clipboardData ? e.clipboardData.getData('text/plain') : ''),
  );
  window.vorlanPage = {
    stats: bridge.stats,
    worldId: page.worldId,
    screen: () => screen.rows(),
    cursor: () => screen.cursor(),
    type: (text) => screen.type(text),
    refuseWrites: (code) => (faults.refuse = code),
    // Writes reach the journal and never IndexedDB, as when a closing tab
    // goes before the database has committed.
    dropCommits: (on) => (faults.dropCommits = on),
    // Writes reach the journal, then IndexedDB refuses them.
    failCommits: (code) => (faults.failCommits = code),
    onTimedWait,
    // The program waits for a key, none is queued and the screen shows all.
    settled: () => bridge.settled(),
    announced: () =>
      Array.from(document.getElementById('announcer').children, (p) => p.textContent),
    downloads,
    copied,
    select: (col, row, length) =>
      col < 0 ? screen.term.clearSelection() : screen.term.select(col, row, length),
    selection: () => screen.term.getSelection(),
  };
}
