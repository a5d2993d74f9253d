// Keeps the site in the browser's cache so that it works offline once
// loaded: the network first, so that a new build is picked up at once, and
// the cached copy when there is no network.
const CACHE = 'vorlan-site';
const SITE = ['./', 'index.html', 'style.css', 'vorlan.js', 'xterm.js', 'xterm.css', 'fflate.js',
  'vorlan_core.js', 'vorlan_core.wasm',
  'vorlan_studio.js', 'vorlan_studio.wasm', 'studio/studio.js', 'studio/world.js', 'studio/map_view.js',
  'studio/room_form.js', 'studio/studio.css'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(SITE)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  e.respondWith(
    fetch(e.request)
      .then((reply) => {
        if (reply.ok) {
          const copy = reply.clone();
          caches.open(CACHE).then((c) => c.put(e.request, copy));
        }
        return reply;
      })
      .catch(() =>
        caches.match(e.request).then((hit) => hit || caches.match(e.request, { ignoreSearch: true })))
  );
});
