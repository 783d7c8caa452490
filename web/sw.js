// Keeps a copy of the build, so the game starts with no network once it has been loaded.
// The copy is what the page itself fetched through this worker (the page waits for it to take
// control before loading the game), so a first visit downloads the build once. The install
// keeps only the small page around it. The cache's name carries the build's stamp (written in
// by the build): a new build's worker drops the old copy whole.
const CACHE = "restaurant-@BUILD@";
const SHELL = ["./", "manifest.webmanifest", "icon-192.png", "icon-512.png"];
const BUILD = ["restaurant.js", "restaurant.wasm", "restaurant.data"];
const KEPT = new Set([...SHELL, ...BUILD, "index.html"].map((name) => new URL(name, self.location).pathname));

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("restaurant-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache first, and what is fetched of them is kept; the
// address's query (?seed=3...) does not change which file it is. index.html is the folder's page.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin || !KEPT.has(url.pathname)) return;
  const key = url.pathname.endsWith("/index.html") ? new URL("./", self.location).href : url.origin + url.pathname;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key, { ignoreVary: true }).then((hit) => hit || fetch(request).then((response) => {
    if (response.ok && response.type === "basic") {
      const copy = response.clone();
      event.waitUntil(cache.put(key, copy));
    }
    return response;
  }))));
});
