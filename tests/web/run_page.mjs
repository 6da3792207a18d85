// The web build's page end to end in a browser engine (engines.mjs:
// Debian's headless Chromium by default, Firefox ESR or WebKitGTK): the page
// is served from 127.0.0.1 by this script alone, in a browser of its own (a
// fresh profile), and both end with it.
//
//   node --experimental-websocket run_page.mjs PAGE_DIR PROJECT1_WEB_FRAMES BROWSER [ENGINE]
//
// BROWSER is the engine's program: chromium, firefox-esr, or WebKitWebDriver
// for ENGINE webkit. What an engine cannot do is skipped, saying why.
// PROJECT1_WEB_FRAMES (a program of the Linux build) says what the canvas
// read back shows. Each check prints a line; the last line counts them.
// Before the page's own scripts run, the test counts the pictures put onto
// the canvas and numbers the browser's animation frames (measure.mjs), so
// that the frame each picture is painted in can be told. The browser runs
// on two cores (PROJECT1_WEB_CORES, measure.mjs), as on a small laptop, and
// the pace is also measured with two busy processes beside it there.

import {checks, compareCanvas, sleep} from './browser.mjs';
import {startEngine} from './engines.mjs';
import {
    busyCores,
    distribution,
    instrument,
    paceCores,
    paceWhileTurning,
    presents,
    pressesToFrames,
} from './measure.mjs';

const [pageDir, framesTool, browserPath, engine = 'chromium'] = process.argv.slice(2);
if (!pageDir || !framesTool || !browserPath) {
    console.error('usage: run_page.mjs PAGE_DIR PROJECT1_WEB_FRAMES BROWSER [chromium|firefox|webkit]');
    process.exit(2);
}
const {check, skip, end} = checks();

// No error in the page's console.
const noErrors = async (page, what) => {
    const errors = await page.errorsSeen();
    check(`no error in the console (${what})`, errors.length === 0, errors.join(' | '));
};
// The canvas as read back, compared by the Linux build's program.
const compare = (page, mode) => compareCanvas(page, framesTool, session.scratch, 'screen', mode);

const cores = paceCores;
const session = await startEngine(engine, browserPath, {page: pageDir}, {cores});
console.log(`     in ${engine}`);
const openPage = (width, height, ratio) => session.openPage('/page/', {width, height, ratio, before: instrument});
try {
    // ---- 800x600 at ratio 1: the start picture, driving, the pace, a hidden tab ----
    const page = await openPage(800, 600, 1);
    check('the page shows a picture', await page.until('window.__project1Test?.presents.length > 0', 20000));
    const first = await page.evaluate('window.__project1Test.presents[0]?.at');
    console.log(`     first picture ${Math.round(first)} ms after the page was opened`);
    check("the page's title", (await page.evaluate('document.title')) === 'Project1');
    check(
        "the favicon is the program's icon",
        (await page.evaluate(`fetch(document.querySelector('link[rel=icon]').href).then(r => r.ok)`)) === true,
    );
    await sleep(1500); // the frame rate's text has had its first second
    const start = await compare(page, 'start');
    check(
        'the exact start picture at 800x600',
        start.width === 800 && start.height === 600 && start.differences === 0 && start.unsharp === 0,
        JSON.stringify(start),
    );
    // A first visit (a fresh profile): the service worker, registered after
    // the first picture, keeps what the page fetched, so every file is
    // downloaded once.
    const kept = await page.until(`navigator.serviceWorker.controller !== null`, 10000);
    const downloads = session.serving.downloads.reduce((n, url) => n.set(url, (n.get(url) || 0) + 1), new Map());
    const again = [...downloads].filter(([, n]) => n > 1).map(([url, n]) => `${url} ${n} times`);
    const said = `${kept ? 'kept' : 'not kept'}; ${[...downloads.keys()].join(' ')}${again.length ? '; ' + again.join(', ') : ''}`;
    check(
        'a first visit downloads the program once, the worker kept it after the first picture',
        kept && downloads.get('/page/Project1.wasm') === 1,
        said,
    );
    if (!session.supports('sharedHttpCache')) {
        // FIXME: the page's own fetch of its document finds nothing in this
        // engine's HTTP cache here, and the document served to it holds the
        // test's script (its driver runs none before the page's), so the
        // worker, finding another sum, fetches it again; the browser itself
        // asks for the favicon twice.
        skip('a first visit downloads every other file once too', `${engine}: ${said}`);
    } else {
        check('a first visit downloads every other file once too', kept && again.length === 0, said);
    }

    await page.key('keyDown', 'ArrowUp', 'ArrowUp', 38);
    check('the first key asks for full screen', await page.until('document.fullscreenElement !== null', 2000));
    await sleep(300);
    await page.key('keyUp', 'ArrowUp', 'ArrowUp', 38);
    await sleep(300);
    const driven = await compare(page, 'forward');
    check(
        'holding Up drives the tank forward by its steps',
        driven.pose !== null && driven.pose > 0,
        JSON.stringify(driven),
    );
    // The keypad's 8 by position, with Num Lock off and on.
    for (const [keyName, vk] of [
        ['ArrowUp', 38],
        ['8', 104],
    ]) {
        const before = (await compare(page, 'forward')).pose;
        await page.key('keyDown', 'Numpad8', keyName, vk, {isKeypad: true, location: 3});
        await sleep(100);
        await page.key('keyUp', 'Numpad8', keyName, vk, {isKeypad: true, location: 3});
        await sleep(300);
        const after = (await compare(page, 'forward')).pose;
        check(
            `keypad 8 (${keyName}) drives forward too`,
            before !== null && after !== null && after > before,
            `${before} -> ${after}`,
        );
    }

    // Turning, every picture differs: one of them in every animation frame,
    // never two, also with the two cores busy, in every engine. (The
    // benchmark holds the strict figure; this is a lenient bound.)
    const paceBound = 0.97;
    const missedAtShow = 3;
    const pressesNext = 18;
    const paceText = (p) => `${p.one} of ${p.frames} frames with one picture, ${p.more} with more, ${p.none} with none`;
    const pace = await paceWhileTurning(page, 3);
    check(
        'one picture in every animation frame while turning',
        pace.share >= paceBound && pace.more === 0,
        paceText(pace),
    );
    const load = busyCores(cores, 2);
    let loaded;
    try {
        loaded = await paceWhileTurning(page, 5);
    } finally {
        load.stop();
    }
    check(
        'one picture in every animation frame, two cores busy',
        loaded.share >= paceBound && loaded.more === 0,
        paceText(loaded),
    );
    // A press is painted in the first animation frame after its key event.
    const pressed = await pressesToFrames(page, 20);
    const next = pressed.filter((r) => r && r.frames === 1).length;
    check(
        'a press is painted in the next animation frame',
        next >= pressesNext,
        `${next} of ${pressed.length} (frames after the key's: ${distribution(pressed)})`,
    );
    await page.key('keyDown', 'ArrowRight', 'ArrowRight', 39);

    // The window minimised: the page is hidden, and draws nothing until it is
    // back. (A full-screen window cannot be minimised; a key held when the
    // page loses the focus is let go, by the browser and SDL alike.)
    await page.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
    await page.evaluate('document.exitFullscreen().then(() => true)');
    await page.minimise(true);
    const hidden = await page.until('document.hidden', 5000);
    await sleep(300);
    const atHide = await presents(page);
    await sleep(1500);
    const whileHidden = (await presents(page)) - atHide;
    check(
        'a hidden tab stops drawing',
        hidden && whileHidden === 0,
        `hidden ${hidden}, ${whileHidden} pictures while hidden`,
    );
    await page.minimise(false);
    await page.until('!document.hidden', 5000);
    await page.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
    const atShow = await presents(page);
    const frameAtShow = await page.evaluate('window.__project1Test.frame');
    await sleep(1000);
    const resumed = await page.evaluate(`window.__project1Test.presents.slice(${atShow}).map((p) => p.frame)`);
    const framesShown = (await page.evaluate('window.__project1Test.frame')) - frameAtShow;
    const twice = resumed.filter((f, i) => i > 0 && f === resumed[i - 1]).length;
    check(
        'drawing resumes when the tab is back, one picture a frame at once, no burst',
        resumed.length >= framesShown - missedAtShow && twice === 0 && resumed[0] - frameAtShow <= 2,
        `${resumed.length} pictures in ${framesShown} frames, ${twice} sharing one, ` +
            `the first ${resumed[0] - frameAtShow} frames after`,
    );
    await page.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
    await sleep(200);
    await noErrors(page, '800x600');
    await page.close();

    // ---- opened in a background tab: it counts as active until it is first
    // deactivated, so it ticks (its timer's, as the browser lets a hidden
    // page's timers run), draws its first picture and, shown, keeps the
    // screen's pace at once. ----
    if (!session.supports('openHidden')) {
        skip('a page opened in a background tab draws its first picture', `${engine} opens no page hidden`);
    } else {
        const behind = await session.openPage('/page/', {
            width: 800,
            height: 600,
            ratio: 1,
            before: instrument,
            minimised: true,
        });
        const behindHidden = await behind.until('document.hidden && window.__project1Test?.presents.length > 0', 20000);
        check('a page opened in a background tab draws its first picture', behindHidden);
        await behind.minimise(false);
        await behind.until('!document.hidden', 5000);
        await behind.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
        await sleep(300);
        const shownAt = await presents(behind);
        const shownFrame = await behind.evaluate('window.__project1Test.frame');
        await sleep(1000);
        const shownPictures = await behind.evaluate(
            `window.__project1Test.presents.slice(${shownAt}).map((p) => p.frame)`,
        );
        const shownFrames = (await behind.evaluate('window.__project1Test.frame')) - shownFrame;
        const shared = shownPictures.filter((f, i) => i > 0 && f === shownPictures[i - 1]).length;
        check(
            "shown, it keeps the screen's pace",
            shownPictures.length >= shownFrames - missedAtShow && shared === 0,
            `${shownPictures.length} pictures in ${shownFrames} frames, ${shared} sharing one`,
        );
        await behind.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
        await noErrors(behind, 'background tab');
        await behind.close();
    }

    // ---- device-pixel ratios 2 and 1.5: the canvas at the screen's real pixels ----
    const sharp = await openPage(800, 600, 2);
    await sharp.until('window.__project1Test?.presents.length > 0', 20000);
    await sleep(1500);
    const double = await compare(sharp, 'start');
    check(
        'the exact start picture, sharp, at 1600x1200 (ratio 2)',
        double.width === 1600 && double.height === 1200 && double.differences === 0 && double.unsharp === 0,
        JSON.stringify(double),
    );
    await noErrors(sharp, 'ratio 2');
    await sharp.close();

    // ---- the first gamepad, through the browser's Gamepad API ----
    // The pad is the test's own: navigator.getGamepads answers with it (its
    // timestamp moves with each change, as a real pad's does).
    const withPad =
        instrument +
        `(() => {
        const pad = window.__project1Pad = {id: 'Test pad', index: 0, connected: true, mapping: 'standard',
            timestamp: 1, axes: [0, 0, 0, 0],
            buttons: Array.from({length: 16}, () => ({pressed: false, touched: false, value: 0}))};
        navigator.getGamepads = () => [pad, null, null, null];
    })();`;
    const padPage = await session.openPage('/page/', {width: 800, height: 600, ratio: 1, before: withPad});
    await padPage.until('window.__project1Test?.presents.length > 0', 20000);
    await padPage.evaluate(`(() => {
        const e = new Event('gamepadconnected');
        e.gamepad = window.__project1Pad;
        window.dispatchEvent(e);
        return true;
    })()`);
    await sleep(300);
    const stick = async (y, ms) => {
        await padPage.evaluate(
            `(() => { const p = window.__project1Pad; p.axes[1] = ${y}; ++p.timestamp; return true; })()`,
        );
        await sleep(ms);
        await padPage.evaluate(
            `(() => { const p = window.__project1Pad; p.axes[1] = 0; ++p.timestamp; return true; })()`,
        );
        await sleep(300);
        return (await compare(padPage, 'forward')).pose;
    };
    // Less than half-way forward is inside the dead zone; all the way drives.
    const inside = await stick(-0.45, 300);
    check('the stick less than half-way does nothing', inside === 0, `pose ${inside}`);
    const pushed = await stick(-1, 300);
    check('the stick forward drives the tank forward', pushed !== null && pushed > 0, `pose ${pushed}`);
    await noErrors(padPage, 'gamepad');
    await padPage.close();

    // ---- failures: said in the page, never a blank tab ----
    const message = `(() => { const m = document.getElementById('message'); return m && !m.hidden ? m.textContent : ''; })()`;
    const noWasm = await session.openPage('/page/', {
        width: 800,
        height: 600,
        ratio: 1,
        before: 'delete window.WebAssembly;',
    });
    await noWasm.until(message, 5000);
    const noWasmSays = await noWasm.evaluate(message);
    check('a browser without WebAssembly is told so', /WebAssembly/.test(noWasmSays), noWasmSays);
    await noWasm.close();
    const noCanvas = await session.openPage('/page/', {
        width: 800,
        height: 600,
        ratio: 1,
        before: 'HTMLCanvasElement.prototype.getContext = () => null;',
    });
    await noCanvas.until(message, 5000);
    const noCanvasSays = await noCanvas.evaluate(message);
    check('a page without a canvas to draw on is told so', /canvas/.test(noCanvasSays), noCanvasSays);
    await noCanvas.close();
    // A browser that will not make the program's memory before the program
    // has come (index.html makes it ahead): the program makes its own.
    const noMemory = await session.openPage('/page/', {
        width: 800,
        height: 600,
        ratio: 1,
        before:
            instrument +
            `(() => { const own = WebAssembly.Memory; let refused = false;
                WebAssembly.Memory = function (limits) {
                    if (!refused) { refused = true; throw new RangeError('out of memory'); }
                    return new own(limits);
                };
                WebAssembly.Memory.prototype = own.prototype; })();`,
    });
    check(
        'where the page cannot make the memory ahead, the program makes its own and shows its picture',
        await noMemory.until('window.__project1Test?.presents.length > 0', 20000),
    );
    await noErrors(noMemory, 'the program in a memory of its own');
    await noMemory.close();
    // The canvas refused to the program alone: its failure box, in the page.
    const box = `(() => { const b = document.querySelector('dialog.project1-box[open]');
        return b ? {caption: b.querySelector('h1').textContent, text: b.querySelector('p').textContent,
                    stop: b.querySelector('svg[aria-label=Stop]') !== null} : null; })()`;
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
    await refused.until(box, 20000);
    const shownBox = await refused.evaluate(box);
    check(
        "a failure shows the program's box in the page, with the stop icon",
        shownBox !== null && shownBox.caption === 'Project1' && /\.$/.test(shownBox.text) && shownBox.stop,
        JSON.stringify(shownBox),
    );
    await refused.evaluate(`document.querySelector('dialog.project1-box button').click(), true`);
    check('its OK closes it', await refused.until(`!document.querySelector('dialog.project1-box[open]')`, 5000));
    await refused.close();

    if (!session.supports('ratio', 1.5)) {
        skip('the canvas has the real pixels at ratio 1.5', `${engine} has whole ratios only`);
    } else {
        const half = await openPage(800, 600, 1.5);
        await half.until('window.__project1Test?.presents.length > 0', 20000);
        const size = await half.evaluate(
            `(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`,
        );
        check('the canvas has the real pixels at ratio 1.5', size[0] === 1200 && size[1] === 900, size.join('x'));
        await noErrors(half, 'ratio 1.5');
        await half.close();
    }
} catch (error) {
    check('the run', false, error.stack || String(error));
} finally {
    await session.close();
}
end();
