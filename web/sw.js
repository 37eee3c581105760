// The service worker: keeps one build's files for play without a network. publish.py writes the build's
// id and its files (names that carry their hashes) into this copy of the file.
var BUILD = /*BUILD_ID*/'';
var FILES = /*FILES*/[];
var CACHE = 'ridgerun-' + BUILD;

// The whole set or nothing: a build whose files did not all arrive is not installed.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }));
});

// Once this build is the one in charge, the caches of earlier builds go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('ridgerun-') === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  // Other origins and the configuration (which the game keeps in its own saved copies) go to the network.
  if (request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.indexOf('/config/') >= 0) {
    return;
  }
  if (request.mode === 'navigate') {
    // The newest page when there is a network; this build's page without one.
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (cache) {
        return cache.match('./');
      });
    }));
    return;
  }
  // A hashed name's content never changes: the kept copy is the file.
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (kept) {
      return kept || fetch(request);
    });
  }));
});
