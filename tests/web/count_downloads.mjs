// A first visit fetches each of the page's files once, in a browser engine
// (engines.mjs: chromium, firefox or webkit): the page's folder served as a
// web host serves it (gzip -9, fresh for 10 minutes, ETags), a browser with
// a fresh profile, the page opened until its first picture and its service
// worker installed and active, then a few seconds more for anything late.
// The server counts the requests for each file, a whole answer (a download)
// and a revalidation answered 304 alike: either is a round trip that a file
// the page already has, or the browser's HTTP cache holds, does not need.
// Fails when any file was asked for twice, or the worker did not install.
//
//   node --experimental-websocket count_downloads.mjs PAGE_DIR BROWSER [ENGINE]
//
// BROWSER is the engine's program: chromium, firefox-esr, or WebKitWebDriver
// for ENGINE webkit.

import {checks, sleep} from './browser.mjs';
import {startEngine} from './engines.mjs';
import {instrument} from './measure.mjs';

const [pageDir, browserPath, engine = 'chromium'] = process.argv.slice(2);
if (!pageDir || !browserPath) {
    console.error('usage: count_downloads.mjs PAGE_DIR BROWSER [chromium|firefox|webkit]');
    process.exit(2);
}
const {check, end} = checks();

const session = await startEngine(engine, browserPath, {page: pageDir}, {host: true});
try {
    const page = await session.openPage('/page/', {width: 800, height: 600, ratio: 1, before: instrument});
    const shown = await page.until('window.__project1Test?.presents.length > 0', 30000);
    check(`the page shows a picture in ${engine}`, shown);
    const installed = await page.until(
        `navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active && r.active.state === 'activated'))`,
        30000,
    );
    check('its service worker installs and is active', installed);
    await sleep(3000);

    const counts = new Map();
    for (const {path, status} of session.serving.answers) {
        const file = path.replace(/^\/page\//, '') || './';
        const count = counts.get(file) || {downloads: 0, revalidated: 0, missing: 0};
        if (status === 200) ++count.downloads;
        else if (status === 304) ++count.revalidated;
        else ++count.missing;
        counts.set(file, count);
    }
    for (const [file, c] of [...counts.entries()].sort())
        console.log(
            `     ${file}: ${c.downloads} download${c.downloads === 1 ? '' : 's'}` +
                (c.revalidated ? `, ${c.revalidated} revalidated (304)` : '') +
                (c.missing ? `, ${c.missing} not found` : ''),
        );
    const asked = (c) => c.downloads + c.revalidated;
    const twice = [...counts.entries()].filter(([, c]) => asked(c) > 1);
    check(
        'no file is fetched twice on a first visit',
        twice.length === 0,
        twice.map(([file, c]) => `${file} ${asked(c)} times`).join(', '),
    );
} catch (error) {
    check('the run', false, error.stack || String(error));
} finally {
    await session.close();
}
end();
