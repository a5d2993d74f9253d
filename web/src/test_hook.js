// For the browser tests only (build.sh --test puts it in the site): the
// screen's text, the cursor, what the program does, and ways to make the
// store fail. A site built for players has no such file.
import { testing } from './storage.js';

export function install(page) {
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
    refuseWrites: (code) => (testing.refuse = code),
    // Writes reach the journal and never IndexedDB, as when a closing tab
    // goes before the database has committed.
    dropCommits: (on) => (testing.dropCommits = on),
    // Writes reach the journal, then IndexedDB refuses them.
    failCommits: (code) => (testing.failCommits = code),
    onTimedWait: (fn) => (bridge.onTimedWait = fn),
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
