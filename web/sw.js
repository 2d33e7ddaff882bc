// The offline copy of the game. Every file of the build is kept at install, in a cache named
// after the build (the build writes the version and the file list below); pages are then
// served from it, network or not. A new build is a new worker with a new cache: it takes
// over at once and the old cache goes.
'use strict';
const VERSION = '@PW_WEB_VERSION@';
const FILES = [@PW_WEB_FILES@];
const CACHE = 'pondwords-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Fresh from the network, not the browser's HTTP cache: all of this build or nothing.
    await cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('pondwords-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's address may carry a query (a test's script): the page itself is the same.
    const kept = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
    if (kept) return kept;
    return fetch(request);
  })());
});
