// Keeps the site in the browser so that it works offline once loaded: the
// app's own files come from this version's cache first; a new version
// (build.sh writes its number below) installs its own cache and the old
// versions' caches go once it takes over. Worlds (?world= zips) always come
// from the network.
const VERSION = '@VERSION@';
const CACHE = 'vorlan-site-' + VERSION;
const SITE = ['@SITE@'];

self.addEventListener('install', (e) => {
  e.waitUntil(
    caches
      .open(CACHE)
      .then((c) => c.addAll(SITE))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (e) => {
  e.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((n) => n.startsWith('vorlan-site-') && n !== CACHE)
            .map((n) => caches.delete(n)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  const path = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  if (!SITE.includes(path === '' ? './' : path)) return;
  e.respondWith(
    caches
      .open(CACHE)
      .then((c) => c.match(e.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(e.request)),
  );
});
