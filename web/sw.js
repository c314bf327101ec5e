// Keeps the site for playing offline. Every file of one build is kept in one
// cache named after the build; a new build (a new sw.js, written by
// scripts/web/offline.py with the files' digests) fills a cache of its own
// before it takes over and then drops the others, so a page never gets files
// of two builds. Anything that fails here leaves the page to the network.
"use strict";

const BUILD = "@KENMEI_BUILD@";
const FILES = @KENMEI_FILES@;  // path -> "sha256-..." (subresource integrity)
const CACHE = "kenmei-" + BUILD;

// A file of this build: the copy the page has just fetched where the browser's
// cache still holds it and its digest matches, otherwise fetched anew.
async function fetchChecked(path) {
  const integrity = FILES[path];
  try {
    return await fetch(path, { cache: "force-cache", integrity });
  } catch (error) {
    return fetch(path, { cache: "reload", integrity });
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // A file missing or not of this build (a site half copied) fails the
    // install before any cache is made; the worker before, if any, stays.
    const paths = Object.keys(FILES);
    const responses = await Promise.all(paths.map(fetchChecked));
    const cache = await caches.open(CACHE);
    await Promise.all(paths.map((path, i) => cache.put(path, responses[i])));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's files from this build's cache; anything else, and anything not
// found, from the network.
const scope = new URL(self.registration.scope);
function cachedPath(request) {
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return null;
  }
  const path = url.pathname.slice(scope.pathname.length) || "index.html";
  return path in FILES && (url.search === "" || request.mode === "navigate") ? path : null;
}

self.addEventListener("fetch", (event) => {
  const path = cachedPath(event.request);
  if (!path) return;
  event.respondWith((async () => {
    try {
      const cache = await caches.open(CACHE);
      const hit = await cache.match(path);
      if (hit) return hit;
    } catch (error) {
      // The cache is unreadable (storage cleared, quota): the network serves.
    }
    return fetch(event.request);
  })());
});
