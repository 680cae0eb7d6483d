// The page's service worker: it keeps this build's files in a cache named by the build, so the
// page works offline once loaded, and a new build's worker replaces the old build's cache.
// tools/web.sh fills in the build's name and its files.
'use strict';

const kCache = 'flyover-@BUILD@';
const kFiles = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('flyover-') &&
          name !== kCache).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// This build's files from the cache, pic.raw (which may be replaced beside the page) from the
// network while there is one; anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== location.origin) {
    return;
  }
  if (url.pathname.endsWith('/pic.raw')) {
    event.respondWith(fetch(event.request).catch(() => caches.match(event.request,
        { ignoreSearch: true }).then((cached) => cached || Response.error())));
    return;
  }
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
      .then((cached) => cached || fetch(event.request)));
});
