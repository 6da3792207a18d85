// The page's service worker: keeps the files of one build of the page, so
// that it plays offline after one visit. The build writes the page's files
// and the hash of their content in place of the two @-names below
// (packaging/WebServiceWorker.cmake); every request it answers is for one of
// those files, in this folder, and nothing is fetched from anywhere else.
//
// While the network is up the page comes from it, so a new build is what the
// next visit gets; meanwhile the new build's worker (its hash, and so its
// bytes, differ) keeps the new files under a name of their own, and only
// when it has all of them does it take over and remove the old build's.
// A visit the network did not answer takes every file from the cache; one
// it answered takes every file from the network, so that a network lost
// halfway through cannot give it the old build's files beside the new.
'use strict';

const FILES = @PROJECT1_PAGE_FILES@;
const SUMS = @PROJECT1_PAGE_SUMS@;
const PREFIX = 'Project1 ' + self.registration.scope + ' ';
const CACHE = PREFIX + '@PROJECT1_PAGE_HASH@';
// What the page handed over of this visit's files (page.js); removed once
// they are kept.
const HANDOFF = PREFIX + 'fetched';

// The key of the page's file a URL asks for ('./' for the folder itself),
// or null for anything else.
function pageFile(url) {
    const asked = new URL(url);
    const scope = new URL(self.registration.scope);
    if (asked.origin !== scope.origin || !asked.pathname.startsWith(scope.pathname)) return null;
    const name = asked.pathname.slice(scope.pathname.length);
    if (name === '') return './';
    return FILES.includes(name) ? name : null;
}

// The SHA-256 of a response's bytes, in hex.
function sumOf(response) {
    return response
        .clone()
        .arrayBuffer()
        .then((bytes) => crypto.subtle.digest('SHA-256', bytes))
        .then((sum) => Array.from(new Uint8Array(sum), (b) => b.toString(16).padStart(2, '0')).join(''));
}

// One of the page's files into the cache: as the browser's HTTP cache holds
// it ('force-cache'), which is what the page has just fetched, when those
// are this build's bytes; else (a file the page never asked for, one the
// cache kept from an older build, a server that forbids keeping anything)
// from the network.
function keep(cache, name) {
    const sum = SUMS[name === './' ? 'index.html' : name];
    return caches
        .open(HANDOFF)
        .then((handoff) => handoff.match(name === 'index.html' ? './' : name))
        .then((handed) => handed || fetch(new Request(name, {cache: 'force-cache'})))
        .then((response) =>
            response.ok
                ? sumOf(response).then((got) =>
                      got === sum ? response : fetch(new Request(name, {cache: 'no-cache'})),
                  )
                : fetch(new Request(name, {cache: 'no-cache'})),
        )
        .then((response) => {
            if (!response.ok) throw new Error(name + ': ' + response.status);
            return cache.put(name, response);
        });
}

// Registered once the page has shown its first picture, the worker keeps
// what the page has just fetched: a first visit downloads each file once.
self.addEventListener('install', (event) => {
    event.waitUntil(
        caches
            .open(CACHE)
            .then((cache) => Promise.all(['./', ...FILES].map((name) => keep(cache, name))))
            .then(() => caches.delete(HANDOFF))
            .then(() => self.skipWaiting()),
    );
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) =>
                Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))),
            )
            .then(() => self.clients.claim()),
    );
});

// The pages (clients) whose visit the cache answered, and those the network did.
const offline = new Set();
const online = new Set();

self.addEventListener('fetch', (event) => {
    const request = event.request;
    const key = request.method === 'GET' ? pageFile(request.url) : null;
    if (key === null) return;
    const kept = () =>
        caches
            .open(CACHE)
            .then((cache) => cache.match(key))
            .then((r) => r || Response.error());
    if (request.mode === 'navigate') {
        event.respondWith(
            fetch(request, {cache: 'no-cache'}).then(
                (response) => {
                    online.add(event.resultingClientId);
                    return response;
                },
                () => {
                    offline.add(event.resultingClientId);
                    return kept();
                },
            ),
        );
    } else if (offline.has(event.clientId)) {
        event.respondWith(kept());
    } else if (online.has(event.clientId)) {
        event.respondWith(fetch(request, {cache: 'no-cache'}));
    } else {
        // A page opened before this worker took over: its files are the
        // ones the worker has just kept.
        event.respondWith(fetch(request, {cache: 'no-cache'}).catch(kept));
    }
});
