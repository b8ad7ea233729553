// The page's service worker: keeps every file of one build so the game starts without the
// network once the page has been visited. Each build has its own cache (scripts/web.sh writes
// its version below); a new build fills its own and then drops the old ones.
const VERSION = '/*QUOBO_VERSION*/';
const CACHE = 'quobo-' + VERSION;
const FILES = /*QUOBO_CACHED*/[];

self.addEventListener('install', (event) => {
  // Fetched anew, not from the browser's HTTP cache, so the build's files are what is kept.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('quobo-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The build's own files come from its cache; anything else (and a file the cache lost) from the
// network. The folder itself is the page.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length)
    : null;
  if (name === '') name = 'index.html';
  if (name === null || !FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(request)));
});
