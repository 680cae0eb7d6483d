// The page's service worker: it keeps one build's files in a cache named by that build, so the
// page works offline once loaded and every load is made of one build's files. A new build's
// worker installs beside the old one, fetching its files past the HTTP cache and checking each
// against the SHA-256 it was built with; it takes over only when the page that is flying asks it
// to (once that page has all of its files), so the next load is the new build.
// tools/seal_site.sh fills in the build's name and its files.
'use strict';

const kCache = 'flyover-@BUILD@';
// Each file of the build with its SHA-256 in hex; './' is index.html.
const kFiles = [@FILES@];
// The detail image may be replaced beside the page, so it is cached as found, never checked.
const kDetail = 'pic.raw';

function hex(digest) {
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// This build's file `name`, fetched from the server (never from the HTTP cache, which may hold
// an older build's file it still takes for fresh) and checked against its sum.
async function fetchChecked(name, sum) {
  const response = await fetch(new Request(name, { cache: 'reload' }));
  if (!response.ok) {
    throw new Error(`${name}: ${response.status} ${response.statusText}`);
  }
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  if (hex(digest) !== sum) {
    throw new Error(`${name} is not the file of build ${kCache}`);
  }
  return response;
}

// All of this build's files or none: a file missing or of another build (a deployment not yet
// complete) fails the install, and the build flown so far stays.
async function install() {
  const responses = await Promise.all(kFiles.map(([name, sum]) => fetchChecked(name, sum)));
  const cache = await caches.open(kCache);
  await Promise.all(kFiles.map(([name], i) => cache.put(name, responses[i])));
  const detail = await fetch(new Request(kDetail, { cache: 'reload' })).catch(() => null);
  if (detail && detail.ok) {
    await cache.put(kDetail, detail);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(install().catch(async (error) => {
    await caches.delete(kCache);
    throw error;
  }));
});

// Sent by a page of the old build once it has loaded all of its files.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    self.skipWaiting();
  }
});

// Caches named as this worker names them; the origin's other caches are not the worker's.
const kBuildCache = /^flyover-[0-9a-f]+$/;

// The older builds' caches deleted, and the pages open taken over.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => kBuildCache.test(name) &&
          name !== kCache).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The detail image from the network while there is one, its latest copy kept for offline use
// (offline with none kept, a failed answer, and the page flies its built-in terrain); this
// build's files from this build's cache; anything else from the network as usual.
async function respond(request, url) {
  const cache = await caches.open(kCache);
  if (url.pathname.endsWith(`/${kDetail}`)) {
    try {
      const response = await fetch(request);
      if (response.ok) {
        await cache.put(kDetail, response.clone());
      }
      return response;
    } catch (error) {
      // NOTE: Firefox reports a network error given to respondWith as an error of the page, so
      // a detail image neither online nor kept is a plain failed answer.
      return (await cache.match(kDetail)) ||
          new Response(null, { status: 503, statusText: 'Offline, and no pic.raw kept' });
    }
  }
  return (await cache.match(request, { ignoreSearch: true })) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method === 'GET' && url.origin === location.origin) {
    event.respondWith(respond(event.request, url));
  }
});
