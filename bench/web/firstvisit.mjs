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
//   node --experimental-websocket bench/web/firstvisit.mjs BUILD_WEB CHROMIUM [rounds]
//
// BUILD_WEB is a configured and built web build folder (the release one,
// cmake --workflow --preset web-release, for the figures a player sees).

import {startBrowser} from '../../tests/web/browser.mjs';
import {median, pagesOf, weigh} from './pages.mjs';

const [build, chromiumPath, roundsArg = '3'] = process.argv.slice(2);
if (!build || !chromiumPath) {
    console.error('usage: firstvisit.mjs BUILD_WEB CHROMIUM [rounds]');
    process.exit(2);
}
const rounds = Number(roundsArg);
const folders = pagesOf(build);
const weights = {page: weigh(folders.page, 'the page'), usual: weigh(folders.usual, "the usual way's page")};

// Before the page's own scripts: the moment of its first picture of the field.
const firstPicture = `(() => {
    const t = window.__project1FirstVisit = {first: null};
    const seen = () => { if (t.first === null) t.first = performance.now(); };
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        const middle = 4 * ((image.height >> 1) * image.width + (image.width >> 1));
        if (image.data[middle] || image.data[middle + 1] || image.data[middle + 2]) seen();
        return put.call(this, image, ...rest);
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
            setUp: phone,
        });
        const shown = await page.until('window.__project1FirstVisit?.first !== null', 30000);
        return shown ? await page.evaluate('window.__project1FirstVisit.first') : null;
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
