// The page's service worker: keeps one build of the page (every file it needs) in a cache
// named after the build, and answers the page's requests from it, so that a second visit
// and an offline one start from the cache. A new build installs beside the running one and
// takes over when no page of the old build is left (the next launch), so a running game
// never gets files of another build; the caches of older builds are deleted then.
// The build fills in BUILD and FILES (tools/web/finish_page.py).
'use strict';
var BUILD = '@BUILD@';
var FILES = ['@FILES@'];
var CACHE = 'blockpuzzle-' + BUILD;

self.addEventListener('install', function (event) {
  // Revalidated with the server, so a cache in between cannot mix in an older file.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('blockpuzzle-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The name of a request inside the page's folder ('' for the folder itself), or null.
function nameOf(request) {
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  return url.pathname.slice(scope.pathname.length);
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var name = nameOf(request);
  if (name === null) return;
  // The page itself, whatever its query (?lang=, ?seed=): the stored page.
  if (name === '' || (request.mode === 'navigate' && name === 'index.html')) name = 'index.html';
  if (FILES.indexOf(name) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (hit) { return hit || fetch(request); });
  }));
});
