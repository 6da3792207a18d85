// The checked page in Debian's headless Chromium: the program built with
// Asyncify's assertions (Project1Checked), driven through every one of its
// waits. Asyncify instruments only the functions cmake/WebAsyncify.cmake
// names; a wait reached through any other traps here ("unreachable" in the
// console) instead of freezing the page. Every wait the program has (each
// import it suspends on, counted by count_waits.js) must have been driven,
// but those listed as unreachable, with the reason, so a new wait fails this
// test until the test drives it too.
//
//   node --experimental-websocket run_waits.mjs CHECKED_PAGE_DIR CHROMIUM

import {checks, sleep, startBrowser} from './browser.mjs';

const [pageDir, chromiumPath] = process.argv.slice(2);
if (!pageDir || !chromiumPath) {
    console.error('usage: run_waits.mjs CHECKED_PAGE_DIR CHROMIUM');
    process.exit(2);
}
const {check, end} = checks();

// Waits no page can reach, each with the reason; their callers are named in
// cmake/WebAsyncify.cmake all the same.
const unreachable = {
    // The clock's sleep: the pacer sleeps only on a grid of its own, and in
    // a browser the ticks follow the animation frames (one in each, its
    // picture put at once), while a page with no screen shows nothing.
    project1_sleep: 'the pacer never sleeps in a browser',
};

const driven = {};
const tally = async (page) => {
    const counts = await page.evaluate('window.Module && Module.project1Waits || {}');
    for (const [name, n] of Object.entries(counts)) driven[name] = (driven[name] || 0) + n;
};

const session = await startBrowser(chromiumPath, {page: pageDir});
try {
    // Playing: the start, keys, turning, the page hidden and shown again.
    const page = await session.openPage('/page/', {width: 800, height: 600, ratio: 1});
    check('the checked page starts', await page.until('!!(window.Module && Module.calledRun)', 20000));
    await sleep(1500);
    // The page's preloads and the program's own fetches are one download each.
    const fetched = await page.evaluate(`performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())`);
    check(
        'each file is fetched once',
        fetched.filter((f) => f === 'Project1.wasm').length === 1 && new Set(fetched).size === fetched.length,
        fetched.join(', '),
    );
    await page.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
    await sleep(700);
    await page.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
    await page.evaluate('document.fullscreenElement ? document.exitFullscreen().then(() => true) : true');
    await page.minimise(true);
    await page.until('document.hidden', 5000);
    await sleep(1000);
    await page.minimise(false);
    await page.until('!document.hidden', 5000);
    await page.key('keyDown', 'ArrowUp', 'ArrowUp', 38);
    await sleep(700);
    await page.key('keyUp', 'ArrowUp', 'ArrowUp', 38);
    await sleep(300);
    await tally(page);
    check('no assertion while playing', page.errors.length === 0, page.errors.join(' | '));
    await page.close();

    // A failure: the box in the page and its OK, then a loop with no screen.
    const box = 'document.querySelector("dialog.project1-box[open]")';
    const refused = await session.openPage('/page/', {
        width: 800,
        height: 600,
        ratio: 1,
        before: `(() => {
        const own = HTMLCanvasElement.prototype.getContext;
        let calls = 0;
        HTMLCanvasElement.prototype.getContext = function (...args) { return ++calls === 1 ? own.apply(this, args) : null; };
    })();`,
    });
    check('the failure box shows', await refused.until(`!!${box}`, 20000));
    await refused.evaluate(`${box}.querySelector('button').click(), true`);
    await sleep(1000);
    await tally(refused);
    check('no assertion around the failure box', refused.errors.length === 0, refused.errors.join(' | '));
    await refused.close();

    const names = Object.keys(driven).sort();
    check('the program has waits to count', names.length > 0, names.join(', '));
    const missed = names.filter((name) => driven[name] === 0 && !(name in unreachable));
    check(
        'every wait was driven',
        missed.length === 0,
        missed.length ? `never: ${missed.join(', ')}` : names.map((n) => `${n} ${driven[n]}`).join(', '),
    );
    const gone = Object.keys(unreachable).filter((name) => !names.includes(name) || driven[name] > 0);
    check('the waits no page reaches are still waits, and still not reached', gone.length === 0, gone.join(', '));
} catch (error) {
    check('the run', false, error.stack || String(error));
} finally {
    await session.close();
}
end();
