// The web build's page on every device, in a browser engine (engines.mjs:
// Debian's headless Chromium by default, Firefox ESR or WebKitGTK): a
// phone's touches, its layouts, the keys the browser keeps, the page
// installed and played offline. What an engine cannot do is skipped, saying
// why.
//
//   node --experimental-websocket run_devices.mjs PAGE_DIR PROJECT1_WEB_FRAMES BROWSER CMAKE \
//        SERVICE_WORKER_SCRIPT SERVICE_WORKER_TEMPLATE [ENGINE]
//
// The page is a copy of PAGE_DIR, served from 127.0.0.1 by this script
// alone, in a browser of its own, so that the offline part can build it anew
// with changed content (CMAKE runs the build's own SERVICE_WORKER_SCRIPT on
// the copy). PROJECT1_WEB_FRAMES (a program of the Linux build) says what
// the canvas read back shows. BROWSER is the engine's program: chromium,
// firefox-esr, or WebKitWebDriver for ENGINE webkit. Each check prints a
// line; the last line counts them.

import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {checks, compareCanvas, sleep} from './browser.mjs';
import {startEngine} from './engines.mjs';

const [pageDir, framesTool, browserPath, cmake, workerScript, workerTemplate, engine = 'chromium'] =
    process.argv.slice(2);
if (!workerTemplate) {
    console.error(
        'usage: run_devices.mjs PAGE_DIR PROJECT1_WEB_FRAMES BROWSER CMAKE ' +
            'SERVICE_WORKER_SCRIPT SERVICE_WORKER_TEMPLATE [chromium|firefox|webkit]',
    );
    process.exit(2);
}
const {check, skip, end} = checks();

// Before the page's own scripts: the pictures put onto the canvas are
// counted, and every key's default, once the key has been handled, is kept.
const instrument = `(() => {
    const t = window.__project1Test = {presents: 0, keys: []};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        ++t.presents;
        return put.apply(this, args);
    };
    addEventListener('keydown', (e) => setTimeout(() => t.keys.push({code: e.code, ctrl: e.ctrlKey,
        prevented: e.defaultPrevented})), {capture: true});
})();`;

const site = mkdtempSync(join(tmpdir(), 'project1-devices-'));
const page = join(site, 'page');
cpSync(pageDir, page, {recursive: true});
const session = await startEngine(engine, browserPath, {page});
console.log(`     in ${engine}`);
const open = (width, height, ratio, mobile = false) =>
    session.openPage('/page/', {width, height, ratio, mobile, before: instrument});
const shown = (p) => p.until('window.__project1Test?.presents > 0', 20000);
// No error in the page's console.
const noErrors = async (p, what) => {
    const errors = await p.errorsSeen();
    check(`no error in the console (${what})`, errors.length === 0, errors.join(' | '));
};

// The canvas read back (only `rect` of it, in device pixels, when given),
// compared by the Linux build's program.
let shots = 0;
const compare = (p, mode, rect = null) =>
    compareCanvas(p, framesTool, session.scratch, `screen-${++shots}`, mode, rect);
const exactStart = (r) => r.differences === 0 && r.unsharp === 0;

// What a page fetched (the page itself among it) from outside its folder.
const outsideFolder = [];
const fetchedOutside = async (p) =>
    outsideFolder.push(
        ...(await p.evaluate(`performance.getEntries()
    .filter((e) => e.entryType === 'navigation' || e.entryType === 'resource').map((e) => e.name)
    .filter((n) => !n.startsWith('${session.origin}/page/'))`)),
    );

// Fingers on the screen, in CSS pixels: each point {x, y, id}.
const touch = (p, type, points) => p.touch(type, points);
// The stick's ring and knob as the page shows them: how many are showing.
const stickShown = `Array.from(document.querySelectorAll('body > div[aria-hidden]'))
    .filter((e) => getComputedStyle(e).display !== 'none').length`;

try {
    // ---- a phone held sideways, touch only: the stick ----
    // 800x600 CSS pixels at ratio 1, so that the canvas is the picture's own
    // size; the stick's radius is a sixth of the picture's 600: 100 pixels,
    // its dead zone 50.
    if (session.supports('touch')) {
        const phone = await open(800, 600, 1, true);
        check("a phone's page shows a picture", await shown(phone));
        await sleep(1500);
        check('no stick before a finger is down', (await phone.evaluate(stickShown)) === 0);
        await touch(phone, 'touchStart', [{x: 400, y: 300, id: 1}]);
        await touch(phone, 'touchMove', [{x: 400, y: 262, id: 1}]);
        await sleep(400);
        check("a finger down shows the stick's ring and knob", (await phone.evaluate(stickShown)) === 2);
        const during = await compare(phone, 'start');
        check(
            'a move inside the dead zone does nothing, and the canvas holds only the picture',
            exactStart(during),
            JSON.stringify(during),
        );
        await touch(phone, 'touchEnd', []);
        check('the first touch asks for full screen', await phone.until('document.fullscreenElement !== null', 2000));
        check('the stick goes when the finger is lifted', await phone.until(`${stickShown} === 0`, 1000));

        // A second finger is ignored while the first is down.
        await touch(phone, 'touchStart', [{x: 300, y: 300, id: 1}]);
        await touch(phone, 'touchStart', [
            {x: 300, y: 300, id: 1},
            {x: 500, y: 300, id: 2},
        ]);
        await touch(phone, 'touchMove', [
            {x: 300, y: 300, id: 1},
            {x: 500, y: 120, id: 2},
        ]);
        await sleep(400);
        await touch(phone, 'touchEnd', [{x: 300, y: 300, id: 1}]);
        await touch(phone, 'touchEnd', []);
        await sleep(300);
        const second = await compare(phone, 'start');
        check('a second finger is ignored', exactStart(second), JSON.stringify(second));

        // Each drag from the start picture: the page loaded again before each.
        for (const [what, dx, dy, mode] of [
            ['a drag up drives forward', 0, -90, 'forward'],
            ['a drag down drives back', 0, 90, 'back'],
            ['a drag right turns right', 90, 0, 'right'],
            ['a drag left turns left', -90, 0, 'left'],
        ]) {
            await phone.reload();
            await sleep(300);
            await shown(phone);
            await sleep(800);
            await touch(phone, 'touchStart', [{x: 400, y: 300, id: 1}]);
            await touch(phone, 'touchMove', [{x: 400 + dx / 3, y: 300 + dy / 3, id: 1}]);
            await touch(phone, 'touchMove', [{x: 400 + dx, y: 300 + dy, id: 1}]);
            await sleep(300);
            await touch(phone, 'touchEnd', []);
            await sleep(300);
            const after = await compare(phone, mode);
            check(what, after.pose !== null && after.pose > 0, JSON.stringify(after));
        }
        await noErrors(phone, 'touch');
        await fetchedOutside(phone);
        await phone.close();
    } else {
        skip('the touch stick: shown, its dead zone, a second finger, four drags', `${session.name} has no touches`);
    }

    // ---- a phone upright and sideways: the layouts, and a page that stays put ----
    // Upright, on a browser with no full-screen call (some phones').
    const upright = await session.openPage('/page/', {
        width: 390,
        height: 844,
        ratio: 3,
        mobile: true,
        before: instrument + 'delete Element.prototype.requestFullscreen;',
    });
    await shown(upright);
    await sleep(1000);
    // (A browser's window may be wider than asked for: WebKitGTK's is at
    // least its toolbar's width.)
    const rect = await upright.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
        return [r.left, r.top, r.width, r.height, innerWidth]; })()`);
    const across = rect.pop();
    check(
        'upright, the picture is at the top at full width',
        rect[0] === 0 &&
            rect[1] === 0 &&
            Math.abs(rect[2] - across) < 0.5 &&
            Math.abs(rect[3] - (rect[2] * 3) / 4) < 0.5 &&
            across <= 450,
        `${rect.join(' ')} in ${across} wide`,
    );
    if (session.supports('touch')) {
        const still0 = await upright.evaluate('window.__project1Test.presents');
        await touch(upright, 'touchStart', [{x: 200, y: 600, id: 1}]);
        for (let y = 590; y >= 300; y -= 20) await touch(upright, 'touchMove', [{x: 200, y, id: 1}]);
        await sleep(300);
        await touch(upright, 'touchEnd', []);
        const moved = (await upright.evaluate('window.__project1Test.presents')) - still0;
        check(
            'upright, without a full-screen call, a drag below the picture drives',
            moved >= 5,
            `${moved} pictures while the finger was down`,
        );
    } else {
        skip('upright, a drag below the picture drives', `${session.name} has no touches`);
    }
    if (session.supports('pinch')) {
        await upright.call('Input.synthesizePinchGesture', {
            x: 195,
            y: 420,
            scaleFactor: 2.5,
            gestureSourceType: 'touch',
        });
    }
    await sleep(300);
    const still = await upright.evaluate(`(() => {
        const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
        return {scroll: [scrollX, scrollY, document.scrollingElement.scrollTop], zoom: visualViewport.scale,
                selected: String(getSelection()), menu: document.getElementById('canvas').dispatchEvent(menu),
                touchAction: getComputedStyle(document.body).touchAction,
                select: getComputedStyle(document.body).userSelect ?? getComputedStyle(document.body).webkitUserSelect};
    })()`);
    check(
        'a touch neither scrolls, zooms, selects nor opens the menu',
        still.scroll.join() === '0,0,0' &&
            still.zoom === 1 &&
            still.selected === '' &&
            still.menu === false &&
            still.touchAction === 'none' &&
            still.select === 'none',
        JSON.stringify(still),
    );
    await noErrors(upright, 'upright');
    await fetchedOutside(upright);
    await upright.close();

    const sideways = await open(844, 390, 3, true);
    await shown(sideways);
    await sleep(300);
    // The picture 1560x1170 device pixels in the middle of 2532x1170.
    const bars = await sideways.evaluate(`(() => {
        const c = document.getElementById('canvas');
        const at = (x, y) => Array.from(c.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3));
        return {size: [c.width, c.height], left: at(200, 585), right: at(2332, 585), middle: at(1266, 585)};
    })()`);
    check(
        'sideways, the picture sits between black bars',
        bars.size.join() === '2532,1170' &&
            bars.left.join() === '0,0,0' &&
            bars.right.join() === '0,0,0' &&
            bars.middle.join() !== '0,0,0',
        JSON.stringify(bars),
    );
    await fetchedOutside(sideways);
    await sideways.close();

    // ---- the keys: the program's are kept, the browser's reach it ----
    // 1000x600: the picture 800 wide, between bars of 100.
    const desk = await open(1000, 600, 1);
    await shown(desk);
    await sleep(1000);
    const sent = [
        ['ArrowUp', 'ArrowUp', 38, 0],
        ['KeyK', 'k', 75, 0],
        ['Numpad8', '8', 104, 0],
        ['F11', 'F11', 122, 0],
        ['KeyL', 'l', 76, 2],
        ['Tab', 'Tab', 9, 0],
        ['KeyW', 'w', 87, 2],
    ];
    for (const [code, keyName, vk, modifiers] of sent.slice(0, session.supports('browserKeys') ? sent.length : 3)) {
        const extra = {modifiers, ...(code === 'Numpad8' ? {isKeypad: true, location: 3} : {})};
        await desk.key('keyDown', code, keyName, vk, extra);
        await desk.key('keyUp', code, keyName, vk, extra);
        await sleep(100);
    }
    const keys = await desk.evaluate('window.__project1Test.keys');
    const prevented = (code, ctrl = false) => keys.find((k) => k.code === code && k.ctrl === ctrl)?.prevented;
    const kept = {Up: prevented('ArrowUp'), K: prevented('KeyK'), Numpad8: prevented('Numpad8')};
    const left = {
        F11: prevented('F11'),
        'Ctrl+L': prevented('KeyL', true),
        Tab: prevented('Tab'),
        'Ctrl+W': prevented('KeyW', true),
    };
    check(
        "the program's keys (Up, K, keypad 8) are kept from the browser",
        Object.values(kept).every((v) => v === true),
        JSON.stringify(kept),
    );
    if (session.supports('browserKeys')) {
        check(
            'F11, Ctrl+L, Tab and Ctrl+W reach the browser',
            Object.values(left).every((v) => v === false),
            JSON.stringify(left),
        );
    } else {
        skip(
            'F11, Ctrl+L, Tab and Ctrl+W reach the browser',
            'sent to another engine, they would act on the browser itself',
        );
    }

    // Keys sent so reach the browser's own shortcuts only as a raw key down
    // with the machine's own key code.
    // A key that closes the page is not waited for, nor followed by its key
    // up: the page may be gone before it answers.
    const browserKey = async (code, keyName, vk, modifiers = 0, {closes = false} = {}) => {
        const params = {
            type: 'rawKeyDown',
            code,
            key: keyName,
            windowsVirtualKeyCode: vk,
            nativeVirtualKeyCode: vk,
            modifiers,
        };
        if (closes) {
            desk.call('Input.dispatchKeyEvent', params).catch(() => {});
            return;
        }
        await desk.call('Input.dispatchKeyEvent', params);
        await desk.call('Input.dispatchKeyEvent', {...params, type: 'keyUp'});
    };
    // From the start picture (Ctrl+L above turned the tank: the program reads
    // its L as the browser does its Ctrl+L), a click outside the picture (in
    // the left bar), then Up drives.
    await desk.reload();
    await sleep(300);
    await shown(desk);
    await sleep(800);
    await desk.click(50, 300);
    await sleep(300);
    await desk.key('keyDown', 'ArrowUp', 'ArrowUp', 38);
    await sleep(300);
    await desk.key('keyUp', 'ArrowUp', 'ArrowUp', 38);
    await sleep(300);
    const width = await desk.evaluate(`document.getElementById('canvas').width`);
    const clicked = await compare(desk, 'forward', {x: (width - 800) / 2, y: 0, width: 800, height: 600});
    check(
        'after a click outside the picture, Up drives',
        clicked.pose !== null && clicked.pose > 0,
        JSON.stringify(clicked),
    );

    if (session.supports('browserKeys')) {
        // F5 and Ctrl+W are the browser's: the page is loaded again, then closed.
        await desk.evaluate('window.__project1Before = true');
        await browserKey('F5', 'F5', 116);
        check('F5 reloads the page', await desk.until('window.__project1Before === undefined', 5000));
        await shown(desk);
        // Tab leaves the page for the browser's own controls. (A click sent here
        // cannot bring the keys back from them: only a person's own click, which
        // the browser itself handles first, moves its focus.)
        await browserKey('Tab', 'Tab', 9);
        check('Tab takes the keys from the page to the browser', await desk.until('!document.hasFocus()', 2000));
        await noErrors(desk, 'keys');
        await fetchedOutside(desk);
        await browserKey('KeyW', 'w', 87, 2, {closes: true});
        let closed = false;
        for (let i = 0; i < 40 && !closed; ++i) {
            await sleep(50);
            const {targetInfos} = await session.send('Target.getTargets');
            closed = !targetInfos.some((t) => t.targetId === desk.targetId);
        }
        check('Ctrl+W closes the page', closed);
        if (!closed) await desk.close();
    } else {
        await noErrors(desk, 'keys');
        skip(
            'F5 reloads, Tab takes the keys away, Ctrl+W closes',
            `the browser's own keys are sent so only in Chromium`,
        );
        await fetchedOutside(desk);
        await desk.close();
    }

    // ---- installable ----
    if (session.supports('install')) {
        const app = await open(800, 600, 1);
        await shown(app);
        const {installabilityErrors} = await app.call('Page.getInstallabilityErrors');
        check(
            'Chromium finds the page installable',
            installabilityErrors.length === 0,
            JSON.stringify(installabilityErrors),
        );
        const manifest = await app.call('Page.getAppManifest');
        const m = JSON.parse(manifest.data || '{}');
        const icons = (m.icons || [])
            .map((i) => i.sizes)
            .sort()
            .join(' ');
        check(
            'the manifest: Project1, full screen, landscape, black, its two icons',
            manifest.errors.length === 0 &&
                m.name === 'Project1' &&
                m.display === 'fullscreen' &&
                m.orientation === 'landscape' &&
                m.background_color === '#000000' &&
                m.theme_color === '#000000' &&
                m.start_url === './' &&
                icons === '192x192 512x512',
            JSON.stringify({errors: manifest.errors, ...m}),
        );
        await fetchedOutside(app);
        await app.close();
    } else {
        skip('the page is installable, its manifest', `${session.name} does not tell whether a page is installable`);
    }

    // ---- offline after one visit, and a new build at the next visit ----
    const cacheName = () =>
        /CACHE = PREFIX \+ '([0-9a-f]{16})'/.exec(readFileSync(join(page, 'service-worker.js'), 'utf8'))[1];
    // The page's caches, each as its hash and how many files it holds. Only
    // the one of `hash` is opened: opening one the worker is deleting would
    // make it again, empty (Firefox did so, between the test's keys() and
    // its open()), so the others are only named.
    const cached = (hash) => `caches.keys().then((names) => Promise.all(names.map((n) => n.endsWith(' ${hash}')
        ? caches.open(n).then((c) => c.keys()).then((k) => '${hash}:' + k.length)
        : n.split(' ').pop() + ':not opened')))`;
    const files =
        JSON.parse(
            /const FILES = (\[.*\]);/
                .exec(readFileSync(join(page, 'service-worker.js'), 'utf8'))[1]
                .replaceAll("'", '"'),
        ).length + 1;
    const first = cacheName();
    const visit = await open(800, 600, 1);
    await shown(visit);
    const kept1 = await visit.until(`${cached(first)}.then((c) => c.join() === '${first}:${files}')`, 20000);
    check(
        "one visit keeps the page's files, under the hash of their content",
        kept1,
        JSON.stringify(await visit.evaluate(cached(first))),
    );
    const offline = async (p) => {
        await session.serving.stop();
        if (session.supports('network')) {
            await p.call('Network.enable');
            await p.call('Network.emulateNetworkConditions', {
                offline: true,
                latency: 0,
                downloadThroughput: -1,
                uploadThroughput: -1,
            });
        }
        await p.evaluate('window.__project1Before = true');
        await p.reload();
        const again = await p.until(
            'window.__project1Before === undefined && window.__project1Test?.presents > 0',
            20000,
        );
        await sleep(1500);
        return again;
    };
    const online = async (p) => {
        if (session.supports('network')) {
            await p.call('Network.emulateNetworkConditions', {
                offline: false,
                latency: 0,
                downloadThroughput: -1,
                uploadThroughput: -1,
            });
        }
        await session.serving.start();
    };
    check('offline, with the server stopped, the page is loaded again', await offline(visit));
    const offlineStart = await compare(visit, 'start');
    check('offline, it shows the exact start picture', exactStart(offlineStart), JSON.stringify(offlineStart));
    await online(visit);
    await fetchedOutside(visit);
    await visit.close();

    // A new build: the same files but index.html, and the worker written anew.
    writeFileSync(
        join(page, 'index.html'),
        readFileSync(join(page, 'index.html'), 'utf8').replace(
            '</head>',
            '<meta name="project1-build" content="2">\n</head>',
        ),
    );
    execFileSync(cmake, [`-DPAGE=${page}`, `-DTEMPLATE=${workerTemplate}`, '-P', workerScript]);
    const second2 = cacheName();
    check('changed content gives another hash', second2 !== first, `${first} -> ${second2}`);
    const marked = `document.querySelector('meta[name=project1-build]')?.content === '2'`;
    const next = await open(800, 600, 1);
    await shown(next);
    check('the next visit with the network up gets the new files', await next.evaluate(marked));
    const kept2 = await next.until(`${cached(second2)}.then((c) => c.join() === '${second2}:${files}')`, 20000);
    check("the new build's files replace the old ones", kept2, JSON.stringify(await next.evaluate(cached(second2))));
    check('offline again, the page is loaded again', await offline(next));
    const newStart = await compare(next, 'start');
    check(
        "offline, the new build's page with the exact start picture",
        (await next.evaluate(marked)) && exactStart(newStart),
        JSON.stringify(newStart),
    );
    await online(next);
    await noErrors(next, 'offline');
    await fetchedOutside(next);
    await next.close();

    // A third build whose program the network loses halfway through the
    // visit: the page the network gave is never run with the old build's
    // files from the cache.
    writeFileSync(
        join(page, 'index.html'),
        readFileSync(join(page, 'index.html'), 'utf8').replace('content="2"', 'content="3"'),
    );
    execFileSync(cmake, [`-DPAGE=${page}`, `-DTEMPLATE=${workerTemplate}`, '-P', workerScript]);
    session.serving.refused.add('/page/Project1.wasm');
    const halfway = await open(800, 600, 1);
    await sleep(4000);
    const mixed = await halfway.evaluate(`({build: document.querySelector('meta[name=project1-build]')?.content,
        pictures: window.__project1Test?.presents ?? 0})`);
    check(
        "a visit the network answered never takes the old build's files",
        mixed.build === '3' && mixed.pictures === 0,
        JSON.stringify(mixed),
    );
    session.serving.refused.clear();
    await halfway.close();

    const outside = session.serving.requests.filter((r) => !r.startsWith('/page/')).concat(outsideFolder);
    check("nothing is fetched from outside the page's folder", outside.length === 0, outside.join(' '));
} catch (error) {
    check('the run', false, error.stack || String(error));
} finally {
    await session.close();
    rmSync(site, {recursive: true, force: true});
}
end();
