// Keeps a copy of the build, so the game starts with no network once it has been loaded.
// The cache's name carries the build's stamp (written in by the build): a new build replaces
// the old copy whole.
const CACHE = "restaurant-@BUILD@";
const FILES = ["./", "index.html", "restaurant.js", "restaurant.wasm", "restaurant.data",
  "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("restaurant-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache first; the address's query (?seed=3...) does not
// change which file it is.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
