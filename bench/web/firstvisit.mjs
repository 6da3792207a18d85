// A phone's first visit, measured in Debian's headless Chromium: the page
// folder served as a web host serves it (gzip -9), a browser with a fresh
// profile for each visit, no HTTP cache and no service worker, a phone's
// metrics and touches (844x390 at ratio 3, held sideways), its network (150 ms
// round trip, 1.6 Mbit/s down, 750 kbit/s up) and its processor (Chromium's
// slowed 4 times). The figure is the time from the start of the page's
// navigation to its first picture of the field: the first putImageData of a
// 2D canvas whose middle pixel is not black, or the usual SDL2 way's first
// draw of WebGL (its renderer clears with glClear, and draws only the
// field's texture). Beside the usual way's page of the same build
// (bench/reference/usual.html), interleaved in one run; median of the
// rounds. Also the weight of both folders by file, gzip-compressed at level 9.
//
//   node --experimental-websocket bench/web/firstvisit.mjs BUILD_WEB CHROMIUM [rounds [waterfall|profile]]
//
// BUILD_WEB is a configured and built web build folder (the release one,
// for the figures a player sees) with the usual way's page beside the
// program's: configured with PROJECT1_USUAL_WAY_SDL, a prefix holding SDL2
// built for the browser (tools/bootstrap.sh built one in its cache before
// the page dropped SDL), which builds project1_usual_way into usual-way/:
//
//   cmake --preset web-release -DPROJECT1_USUAL_WAY_SDL=$HOME/.cache/project1/web/<versions>
//   cmake --build build-web-release
//
// With `waterfall`, each visit also prints its requests (start, first and
// last byte) and the start-up's steps (the program's compile, its first
// call into the page, the animation frames, the first picture and the end
// of its put) in order.
// With `profile`, each visit of the page is sampled by the browser's
// profiler from its navigation to its first picture, and the functions that
// took most of that time (their own time, not their callees') are printed:
// for names, link the build with --profiling-funcs.

import {startBrowser} from '../../tests/web/browser.mjs';
import {median, pagesOf, weigh} from './pages.mjs';

const [build, chromiumPath, roundsArg = '3', shown = ''] = process.argv.slice(2);
if (!build || !chromiumPath || !['', 'waterfall', 'profile'].includes(shown)) {
    console.error('usage: firstvisit.mjs BUILD_WEB CHROMIUM [rounds [waterfall|profile]]');
    process.exit(2);
}
const waterfall = shown === 'waterfall';
const profiled = shown === 'profile';
const rounds = Number(roundsArg);
const folders = pagesOf(build);
const weights = {page: weigh(folders.page, 'the page'), usual: weigh(folders.usual, "the usual way's page")};

// Before the page's own scripts: the moment of its first picture of the field,
// and the moments of the start-up's steps for the waterfall (marks: the
// first and last of each kind).
const firstPicture = `(() => {
    const t = window.__project1FirstVisit = {first: null, marks: {}};
    const mark = (name) => {
        const now = performance.now();
        const m = t.marks[name] || (t.marks[name] = {first: now, last: now, count: 0});
        m.last = now;
        ++m.count;
    };
    const seen = () => { if (t.first === null) { t.first = performance.now(); mark('first picture'); } };
    // The program's compile, and for the waterfall its start (its first
    // call into the page) and its animation frames (each call into the page
    // marked costs the page a little, so the figure is taken without).
    const around = (name, own) => function (...args) {
        mark(name + ' called');
        const imports = args[1];
        if (imports && ${waterfall}) for (const group of Object.values(imports))
            if (group && typeof group === 'object')
                for (const [key, f] of Object.entries(group))
                    if (typeof f === 'function') group[key] = function (...a) { mark('program calls the page'); return f.apply(this, a); };
        return own.apply(this, args).then((r) => { mark(name + ' done'); return r; });
    };
    for (const name of ['instantiateStreaming', 'instantiate', 'compileStreaming', 'compile'])
        if (WebAssembly[name]) WebAssembly[name] = around(name, WebAssembly[name]);
    const frame = window.requestAnimationFrame;
    if (${waterfall}) window.requestAnimationFrame = function (f) {
        mark('animation frame asked');
        return frame.call(this, (time) => { mark('animation frame runs'); return f(time); });
    };
    document.addEventListener('DOMContentLoaded', () => mark('DOMContentLoaded'));
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        const middle = 4 * ((image.height >> 1) * image.width + (image.width >> 1));
        const first = t.first === null && (image.data[middle] || image.data[middle + 1] || image.data[middle + 2]);
        if (first) seen();
        const r = put.call(this, image, ...rest);
        if (first) mark('first picture put');
        return r;
    };
    for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
        for (const name of ['drawArrays', 'drawElements']) {
            const own = gl && gl.prototype[name];
            if (own) gl.prototype[name] = function (...args) { seen(); return own.apply(this, args); };
        }
})();`;

// The phone, set up on the page's session before it is opened.
const phone = async (call) => {
    await call('Network.enable');
    await call('Network.setCacheDisabled', {cacheDisabled: true});
    await call('Network.setBypassServiceWorker', {bypass: true});
    await call('Network.emulateNetworkConditions', {
        offline: false,
        latency: 150,
        downloadThroughput: 1.6e6 / 8,
        uploadThroughput: 750e3 / 8,
    });
    await call('Emulation.setCPUThrottlingRate', {rate: 4});
};

// The visit's requests, each from its start to the first and last byte of
// its answer, and the start-up's steps, in milliseconds from the start of
// the navigation, in order; a second later, so that what the first picture
// set off (the service worker's install) shows too.
async function showWaterfall(which, page) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const {entries, marks} = await page.evaluate(`({
        entries: performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
            .map((e) => ({name: e.name.replace(location.origin, ''), start: e.startTime,
                          first: e.responseStart, last: e.responseEnd, bytes: e.encodedBodySize})),
        marks: window.__project1FirstVisit.marks,
    })`);
    const ms = (x) => String(Math.round(x)).padStart(5);
    const rows = entries.map((e) => ({
        at: e.start,
        text: `${ms(e.start)} ${ms(e.first)} ${ms(e.last)}  ${e.name} (${e.bytes} bytes)`,
    }));
    for (const [name, m] of Object.entries(marks))
        rows.push({
            at: m.first,
            text: `${ms(m.first)} ${m.count > 1 ? ms(m.last) : '     '}        ${name}${m.count > 1 ? ` (${m.count} times)` : ''}`,
        });
    console.log(`  ${which}: start, first byte, last byte (ms), request or step`);
    for (const row of rows.sort((a, b) => a.at - b.at)) console.log(`    ${row.text}`);
}

// The profiler started on the page's session before it is opened, sampling
// every 100 microseconds.
const startProfiler = async (call) => {
    await call('Profiler.enable');
    await call('Profiler.setSamplingInterval', {interval: 100});
    await call('Profiler.start');
};

// The profile taken so far: the 25 functions of most own time, in ms.
async function showProfile(page) {
    const {profile} = await page.call('Profiler.stop');
    const own = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    profile.samples.forEach((id, i) => {
        const {functionName, url} = byId.get(id).callFrame;
        const name = functionName || `(${url.split('/').pop() || 'program'})`;
        own.set(name, (own.get(name) || 0) + profile.timeDeltas[i] / 1000);
    });
    console.log('  page: own time (ms) to the first picture, by function');
    for (const [name, ms] of [...own].sort((a, b) => b[1] - a[1]).slice(0, 25))
        console.log(`    ${String(Math.round(ms)).padStart(5)}  ${name.slice(0, 110)}`);
    // The same samples by the functions on their stacks (each once), so a
    // function's time with all it called.
    const parent = new Map();
    for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
    const total = new Map();
    profile.samples.forEach((id, i) => {
        const seen = new Set();
        for (let at = id; at !== undefined; at = parent.get(at)) {
            const {functionName} = byId.get(at).callFrame;
            if (!functionName || seen.has(functionName)) continue;
            seen.add(functionName);
            total.set(functionName, (total.get(functionName) || 0) + profile.timeDeltas[i] / 1000);
        }
    });
    console.log('  page: time (ms) with its callees to the first picture, by function');
    for (const [name, ms] of [...total].sort((a, b) => b[1] - a[1]).slice(0, 40))
        console.log(`    ${String(Math.round(ms)).padStart(5)}  ${name.slice(0, 110)}`);
}

// One first visit of `which` (page or usual), in a browser of its own: the
// time of its first picture, in milliseconds, or null when none came in 30 s.
async function visit(which) {
    const session = await startBrowser(chromiumPath, folders, {host: true, lifetime: 90});
    try {
        const page = await session.openPage(`/${which}/`, {
            width: 844,
            height: 390,
            ratio: 3,
            mobile: true,
            before: firstPicture,
            setUp:
                profiled && which === 'page' ? async (call) => (await phone(call), await startProfiler(call)) : phone,
        });
        const shown = await page.until('window.__project1FirstVisit?.first !== null', 30000);
        if (!shown) return null;
        if (waterfall) await showWaterfall(which, page);
        if (profiled && which === 'page') await showProfile(page);
        return await page.evaluate('window.__project1FirstVisit.first');
    } finally {
        await session.close();
    }
}

const times = {page: [], usual: []};
for (let round = 0; round < rounds; ++round)
    for (const which of ['page', 'usual']) {
        const ms = await visit(which);
        if (ms === null) {
            console.error(`the ${which === 'page' ? 'page' : 'usual way'} showed no picture within 30 s`);
            process.exit(1);
        }
        times[which].push(ms);
    }
const ours = median(times.page),
    usual = median(times.usual);
const rounded = (xs) => xs.map((x) => Math.round(x)).join(', ');
console.log(
    `first picture on a phone's first visit: ${Math.round(ours)} ms, the usual way's ${Math.round(usual)} ms ` +
        `(ratio ${(ours / usual).toFixed(2)}; rounds ${rounded(times.page)} | ${rounded(times.usual)})`,
);
console.log(`weight gzip -9: ${weights.page.gzip} bytes, the usual way's ${weights.usual.gzip} bytes`);
