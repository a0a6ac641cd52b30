// The page's service worker: every file of one build in a cache named after
// the build's version, so that the game installs and plays offline. A new
// build waits until the page asks it to take over (at the page's start) and
// then removes the caches of older builds.
'use strict';

var Cache = '@RD_WEB_CACHE@';
var Prefix = 'rainbowdrops-';
var Files = [@RD_WEB_FILES@];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(Cache).then(function(cache) {
    // Asked of the server again (never taken unchecked from the browser's
    // own cache), so that a new build is kept whole.
    return cache.addAll(Files.map(function(file) { return new Request(file, { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf(Prefix) == 0 && name != Cache;
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('message', function(event) {
  if (event.data == 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method != 'GET' || new URL(request.url).origin != self.location.origin) return;
  event.respondWith(caches.open(Cache).then(function(cache) {
    return cache.match(request, { ignoreSearch: true }).then(function(kept) {
      return kept || fetch(request);
    });
  }));
});
