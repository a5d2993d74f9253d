// What changed in the store, told to this tab's listeners and to the other
// tabs (BroadcastChannel), so that a running game sees another's write.

const channel = 'BroadcastChannel' in self ? new BroadcastChannel('vorlan') : { postMessage() {} };
const listeners = new Set();

// fn({world, key, data, writer} | {world, replaced} | {library}) for every
// change committed by another tab, and for this one's.
export function onChange(fn) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

// To this tab's listeners only.
export function tellHere(change) {
  for (const fn of listeners) fn(change);
}

// To the other tabs only.
export const tellOthers = (change) => channel.postMessage(change);

// To the other tabs and this one.
export function tell(change) {
  tellOthers(change);
  tellHere(change);
}

channel.onmessage = (e) => tellHere(e.data);
