// The page's checks in each browser engine a player may have: Chromium over
// its DevTools protocol (browser.mjs), Firefox over WebDriver BiDi (its own
// --remote-debugging-port, a websocket) and WebKitGTK through its
// WebKitWebDriver (WebDriver over HTTP), which drives its MiniBrowser on an
// Xvfb display of its own with a window manager (openbox) to give it the
// focus. Each offers the same few operations on a page, as a user would
// touch it: open a URL (at a size and device-pixel ratio), evaluate a
// script, press and release a key by its `code`, touch down, move and up,
// click, hide and show the page, reload, read the console's errors, close.
// The scripts of tests/web and bench/web call startEngine() once and open
// their pages through it; what an engine cannot do is said by `supports`,
// so that a check can be skipped, saying why.
//
// Node 20's WebSocket is behind --experimental-websocket; WebDriver's HTTP
// goes through fetch.

import {mkdtempSync, mkdirSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {messageClient, sleep, started, startBrowser, startServing, untilHeard} from './browser.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];

// Keys as WebDriver names them, by the `code` (and, for the keypad, the
// `key`) the tests send; letters are their own lower-case character.
const driverKeys = {
    ArrowUp: '\uE013',
    ArrowDown: '\uE015',
    ArrowLeft: '\uE012',
    ArrowRight: '\uE014',
    Tab: '\uE004',
    Enter: '\uE007',
    Escape: '\uE00C',
    Space: ' ',
    F5: '\uE035',
    F11: '\uE03B',
    'Numpad8/8': '\uE022',
    'Numpad8/ArrowUp': '\uE059',
    'Numpad2/2': '\uE01C',
    'Numpad2/ArrowDown': '\uE05B',
    'Numpad4/4': '\uE01E',
    'Numpad4/ArrowLeft': '\uE058',
    'Numpad6/6': '\uE020',
    'Numpad6/ArrowRight': '\uE05A',
};
const driverKey = (code, keyName) => {
    const value =
        driverKeys[`${code}/${keyName}`] ??
        driverKeys[code] ??
        (/^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase() : /^Digit\d$/.test(code) ? code.slice(5) : null);
    if (value === null) throw new Error(`no WebDriver key for ${code}`);
    return value;
};
// The modifiers of a key as DevTools gives them (1 Alt, 2 Ctrl, 4 Meta,
// 8 Shift), as WebDriver's keys.
const modifierKeys = (modifiers = 0) =>
    [
        [1, '\uE00A'],
        [2, '\uE009'],
        [4, '\uE03D'],
        [8, '\uE008'],
    ]
        .filter(([bit]) => modifiers & bit)
        .map(([, k]) => k);

// One key event as WebDriver's key actions: its modifiers held around it.
function keyActions(type, code, keyName, extra = {}) {
    const value = driverKey(code, keyName);
    const mods = modifierKeys(extra.modifiers);
    if (type === 'keyUp') return [{type: 'keyUp', value}, ...mods.reverse().map((m) => ({type: 'keyUp', value: m}))];
    return [...mods.map((m) => ({type: 'keyDown', value: m})), {type: 'keyDown', value}];
}

// Fingers as WebDriver's touch pointers, one input source each, from the
// touch events the tests send (DevTools' form: the fingers down after the
// event, each {x, y, id}); `down` holds the fingers down between calls.
function touchActions(type, points, down) {
    const sources = [];
    const source = (id, actions) =>
        sources.push({type: 'pointer', id: `finger${id}`, parameters: {pointerType: 'touch'}, actions});
    const now = new Map(points.map((p) => [p.id, p]));
    if (type === 'touchStart' || type === 'touchMove') {
        for (const p of points) {
            const move = {type: 'pointerMove', x: Math.round(p.x), y: Math.round(p.y), duration: 0};
            if (!down.has(p.id)) source(p.id, [move, {type: 'pointerDown', button: 0}]);
            else if (type === 'touchMove') source(p.id, [move]);
            down.add(p.id);
        }
    }
    for (const id of [...down])
        if (!now.has(id)) {
            source(id, [{type: 'pointerUp', button: 0}]);
            down.delete(id);
        }
    return sources;
}

// A click of the mouse's left button at (x, y), in CSS pixels, as WebDriver's
// pointer actions.
const mouseClick = (x, y) => [
    {
        type: 'pointer',
        id: 'mouse',
        parameters: {pointerType: 'mouse'},
        actions: [
            {type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0},
            {type: 'pointerDown', button: 0},
            {type: 'pointerUp', button: 0},
        ],
    },
];

// An expression's value, through a JSON text: what every engine's script
// evaluation gives back alike (undefined stays undefined).
const asJson = (expression) =>
    `Promise.resolve((${expression})).then((v) => v === undefined ? undefined : JSON.stringify(v))`;
const fromJson = (text) => (text === undefined || text === null ? undefined : JSON.parse(text));

// A page's errors, for an engine whose driver does not report them: kept by
// the page itself, from a script run before its own.
const keepErrors = `(() => {
    const seen = window.__project1Errors = [];
    addEventListener('error', (e) => seen.push(String(e.message || e.error)));
    addEventListener('unhandledrejection', (e) => seen.push('unhandled: ' + String(e.reason)));
    const own = console.error.bind(console);
    console.error = (...args) => { seen.push(args.map(String).join(' ')); own(...args); };
})();`;

// Waits until `expression` is true in the page, at most `ms`.
const untilIn = (evaluate) => async (expression, ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
        if (await evaluate(expression)) return true;
        await sleep(50);
    }
    return false;
};

// A free TCP port of 127.0.0.1, for a driver that must be told its own.
async function freePort() {
    const probe = createServer();
    await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
    const {port} = probe.address();
    await new Promise((resolve) => probe.close(resolve));
    return port;
}

// ---- Chromium: browser.mjs's session, with touches and the rest alike ----
async function startChromium(binary, folders, options) {
    const session = await startBrowser(binary, folders, options);
    const openPage = async (path, pageOptions) => {
        const page = await session.openPage(path, pageOptions);
        return {
            ...page,
            touch: (type, points) => page.call('Input.dispatchTouchEvent', {type, touchPoints: points}),
            click: async (x, y) => {
                for (const type of ['mousePressed', 'mouseReleased'])
                    await page.call('Input.dispatchMouseEvent', {type, x, y, button: 'left', clickCount: 1});
            },
            reload: () => page.call('Page.reload'),
            errorsSeen: async () => page.errors.slice(),
        };
    };
    return {...session, name: 'chromium', supports: () => true, openPage};
}

// ---- Firefox over WebDriver BiDi ----
async function startFirefox(binary, folders, {cores = '', host = false, lifetime = 280} = {}) {
    const scratch = mkdtempSync(join(tmpdir(), 'project1-firefox-'));
    const profile = join(scratch, 'profile');
    mkdirSync(profile);
    // A quiet browser: no first-run pages, no updates, no reports, full
    // screen at once.
    const prefs = {
        'browser.shell.checkDefaultBrowser': false,
        'browser.startup.homepage_override.mstone': 'ignore',
        'browser.aboutwelcome.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'toolkit.telemetry.reportingpolicy.firstRun': false,
        'app.update.disabledForTesting': true,
        'full-screen-api.warning.timeout': 0,
        'full-screen-api.transition-duration.enter': '0 0',
        'full-screen-api.transition-duration.leave': '0 0',
        'browser.tabs.warnOnClose': false,
        'dom.disable_open_during_load': false,
    };
    writeFileSync(
        join(profile, 'user.js'),
        Object.entries(prefs)
            .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`)
            .join('\n'),
    );
    const {origin, serving: served, server} = await startServing(folders, host);
    const pinned = cores ? ['taskset', '-c', cores] : [];
    // Started on a page of its own: on a blank one the focus stays in the
    // address bar, and every page after it is (rightly) inactive. Its
    // screen, which a page in full screen fills, is 800x600: the pages'
    // own size, as in Chromium, whose full screen keeps the page's size.
    const browser = started(
        'timeout',
        [
            '--kill-after=5',
            String(lifetime),
            ...pinned,
            binary,
            '--headless',
            '--no-remote',
            '--profile',
            profile,
            '--remote-debugging-port=0',
            'data:text/html,<title>start</title>',
        ],
        {env: {...process.env, MOZ_HEADLESS_WIDTH: '800', MOZ_HEADLESS_HEIGHT: '600'}},
    );
    const {close, said: endpoint} = await untilHeard(
        browser,
        scratch,
        server,
        /WebDriver BiDi listening on (ws:\/\/\S+)/,
        'Firefox',
    );
    let socket;
    try {
        socket = new WebSocket(`${endpoint}/session`);
        await new Promise((resolve, reject) => {
            socket.onopen = resolve;
            socket.onerror = () => reject(new Error('no websocket to Firefox'));
        });
    } catch (error) {
        await close();
        throw error;
    }
    const {send, listeners} = messageClient(
        socket,
        (message) => message.type === 'error' && `${message.error}: ${message.message}`,
    );
    await send('session.new', {capabilities: {alwaysMatch: {unhandledPromptBehavior: {default: 'accept'}}}});
    await send('session.subscribe', {events: ['log.entryAdded', 'browsingContext.userPromptOpened']});
    const {contexts} = await send('browsingContext.getTree', {maxDepth: 0});
    const home = contexts[0].context;

    const openPage = async (path, {width, height, ratio, before = ''}) => {
        const {context} = await send('browsingContext.create', {type: 'tab'});
        const errors = [],
            logs = [],
            scripts = [];
        listeners.add((m) => {
            if (m.params?.source?.context !== context && m.params?.context !== context) return;
            if (m.method === 'log.entryAdded') {
                if (m.params.level === 'error') errors.push(m.params.text);
                else if (m.params.method === 'log') logs.push(m.params.text);
            } else if (m.method === 'browsingContext.userPromptOpened') {
                errors.push('a dialog: ' + m.params.message);
            }
        });
        if (before)
            scripts.push(
                (
                    await send('script.addPreloadScript', {
                        functionDeclaration: `() => { ${before} }`,
                        contexts: [context],
                    })
                ).script,
            );
        await send('browsingContext.setViewport', {context, viewport: {width, height}, devicePixelRatio: ratio});
        await send('browsingContext.navigate', {context, url: origin + path, wait: 'none'});
        const evaluate = async (expression) => {
            const r = await send('script.evaluate', {
                expression: asJson(expression),
                target: {context},
                awaitPromise: true,
                resultOwnership: 'none',
            });
            if (r.type === 'exception') throw new Error(`${r.exceptionDetails.text} in ${expression}`);
            return fromJson(r.result.value);
        };
        const fingers = new Set();
        // Hidden: another tab in front of it; shown: that tab closed and
        // this one in front again.
        let cover = null;
        const minimise = async (minimised) => {
            if (minimised && !cover) {
                cover = (await send('browsingContext.create', {type: 'tab'})).context;
            } else if (!minimised && cover) {
                await send('browsingContext.close', {context: cover});
                cover = null;
                await send('browsingContext.activate', {context});
            }
        };
        return {
            context,
            evaluate,
            until: untilIn(evaluate),
            errors,
            logs,
            minimise,
            key: (type, code, keyName, vk, extra = {}) =>
                send('input.performActions', {
                    context,
                    actions: [{type: 'key', id: 'keyboard', actions: keyActions(type, code, keyName, extra)}],
                }),
            touch: (type, points) =>
                send('input.performActions', {context, actions: touchActions(type, points, fingers)}),
            click: (x, y) => send('input.performActions', {context, actions: mouseClick(x, y)}),
            reload: () => send('browsingContext.reload', {context, wait: 'none'}),
            errorsSeen: async () => errors.slice(),
            close: async () => {
                if (cover) await send('browsingContext.close', {context: cover}).catch(() => {});
                for (const script of scripts) await send('script.removePreloadScript', {script}).catch(() => {});
                await send('browsingContext.close', {context});
                await send('browsingContext.activate', {context: home}).catch(() => {});
            },
        };
    };
    return {
        name: 'firefox',
        send,
        openPage,
        scratch,
        origin,
        serving: served,
        pid: browser.child.pid,
        // Firefox emulates neither a phone's metrics nor its network, nor
        // tells whether a page is installable; its own keys (F5, Ctrl+W)
        // sent here would act on the browser itself, and it has no pinch.
        supports: (what) => !['mobile', 'install', 'network', 'browserKeys', 'pinch', 'openHidden'].includes(what),
        close: async () => {
            await send('session.end').catch(() => {});
            socket.close();
            await close();
        },
    };
}

// ---- WebKitGTK's MiniBrowser through WebKitWebDriver, on Xvfb ----
async function startWebKit(
    driverBinary,
    folders,
    {cores = '', host = false, lifetime = 280, miniBrowser = findMiniBrowser()} = {},
) {
    const scratch = mkdtempSync(join(tmpdir(), 'project1-webkit-'));
    const {origin, serving: served, server, hooks} = await startServing(folders, host);
    let xvfb = null,
        windowManager = null,
        driver = null,
        sessionUrl = null,
        scale = 0;
    const call = async (method, path, body) => {
        const response = await fetch(sessionUrl + path, {
            method,
            headers: {'Content-Type': 'application/json'},
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(30000),
        });
        const answer = await response.json();
        if (answer.value?.error) throw new Error(`${answer.value.error}: ${answer.value.message} (${method} ${path})`);
        return answer.value;
    };
    const endSession = async () => {
        if (sessionUrl) await call('DELETE', '').catch(() => {});
        sessionUrl = null;
        for (const child of [driver, windowManager, xvfb]) if (child) await child.stop();
        driver = windowManager = xvfb = null;
    };
    // GTK scales a window by whole numbers only, for the whole process:
    // each ratio is a browser of its own, on a display of its own whose
    // screen, which a page in full screen fills, is 800x600 at that ratio:
    // the pages' own size, as in Chromium, whose full screen keeps the
    // page's size. (A window may be larger than the screen.)
    const startSession = async (ratio) => {
        await endSession();
        const screen = `${800 * ratio}x${600 * ratio}x24`;
        // The display server draws what the browser shows: on the browser's
        // cores too, as on a laptop.
        const pinned = cores ? ['taskset', '-c', cores] : [];
        const onCores = (program, args, options) =>
            cores ? started('taskset', ['-c', cores, program, ...args], options) : started(program, args, options);
        xvfb = onCores('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp'], {
            stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
        });
        const display = await new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error('Xvfb did not start')), 20000);
            xvfb.child.stdio[3].on('data', (chunk) => {
                clearTimeout(timer);
                resolve(`:${String(chunk).trim()}`);
            });
        });
        windowManager = onCores('openbox', [], {env: {...process.env, DISPLAY: display}});
        const port = await freePort();
        driver = started('timeout', ['--kill-after=5', String(lifetime), ...pinned, driverBinary, `--port=${port}`], {
            env: {...process.env, DISPLAY: display, GDK_SCALE: String(ratio), GDK_DPI_SCALE: '1'},
        });
        const base = `http://127.0.0.1:${port}`;
        for (let i = 0; ; ++i) {
            try {
                await fetch(`${base}/status`);
                break;
            } catch (error) {
                if (i === 100) throw new Error('WebKitWebDriver did not start: ' + error.message);
                await sleep(100);
            }
        }
        sessionUrl = base;
        const {sessionId} = await call('POST', '/session', {
            capabilities: {
                alwaysMatch: {
                    'webkitgtk:browserOptions': {binary: miniBrowser, args: ['--automation']},
                },
            },
        });
        sessionUrl = `${base}/session/${sessionId}`;
        scale = ratio;
    };
    const close = async () => {
        await endSession();
        server.close();
        rmSync(scratch, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
    };

    const evaluate = async (expression) =>
        fromJson(await call('POST', '/execute/sync', {script: `return ${asJson(expression)};`, args: []}));
    const openPage = async (path, {width, height, ratio, before = ''}) => {
        if (!Number.isInteger(ratio)) throw new Error(`WebKitGTK has no ratio ${ratio}, only whole ones`);
        if (ratio !== scale) await startSession(ratio);
        hooks.inject = keepErrors + before;
        // The window's size such that the page's is the one asked for.
        const rect = {x: 0, y: 0, width, height};
        await call('POST', '/window/rect', rect);
        await call('POST', '/url', {url: 'about:blank'});
        const [innerWidth, innerHeight] = await evaluate('[innerWidth, innerHeight]');
        rect.width += width - innerWidth;
        rect.height += height - innerHeight;
        await call('POST', '/window/rect', rect);
        await call('POST', '/timeouts', {pageLoad: 1});
        await call('POST', '/url', {url: origin + path}).catch(() => {}); // not waited for: the page's load is the test's
        await call('POST', '/timeouts', {pageLoad: 300000});
        const errors = [];
        const errorsSeen = async () => {
            const now = await evaluate('window.__project1Errors || []').catch(() => []);
            return errors.concat(now);
        };
        return {
            evaluate,
            until: untilIn(evaluate),
            errors,
            logs: [],
            errorsSeen,
            key: (type, code, keyName, vk, extra = {}) =>
                call('POST', '/actions', {
                    actions: [{type: 'key', id: 'keyboard', actions: keyActions(type, code, keyName, extra)}],
                }),
            touch: null,
            click: (x, y) => call('POST', '/actions', {actions: mouseClick(x, y)}),
            // Minimised, and back at its size. The window manager takes the
            // rectangle of a window restored now for its frame's, now for its
            // contents' (the page 798x537 every other time, resized after it
            // was shown): it is set again until the page has its own size,
            // and has kept it a while, so that no resize of the harness's
            // comes while the page is measured.
            minimise: async (minimised) => {
                if (minimised) return call('POST', '/window/minimize', {});
                const own = `!document.hidden && innerWidth === ${width} && innerHeight === ${height}`;
                for (let tries = 0; tries < 5; ++tries) {
                    await call('POST', '/window/rect', rect);
                    let kept = 0;
                    for (const end = Date.now() + 1000; Date.now() < end && kept < 4; await sleep(50))
                        kept = (await evaluate(own)) ? kept + 1 : 0;
                    if (kept >= 4) return;
                }
                throw new Error(`WebKitGTK's window came back at another size than ${width}x${height}`);
            },
            reload: async () => {
                errors.push(...(await errorsSeen()));
                await call('POST', '/refresh', {});
            },
            close: async () => {
                await call('POST', '/url', {url: 'about:blank'});
                hooks.inject = null;
            },
        };
    };
    try {
        await startSession(1);
    } catch (error) {
        await close();
        throw error;
    }
    return {
        name: 'webkit',
        openPage,
        scratch,
        origin,
        serving: served,
        // WebDriver's touches reach WebKitGTK as a mouse's; GTK scales by
        // whole ratios only; no phone's metrics, network, installing, pinch
        // or browser's own keys, as Firefox.
        supports: (what, value) =>
            what === 'ratio'
                ? Number.isInteger(value)
                : ![
                      'touch',
                      'mobile',
                      'install',
                      'network',
                      'browserKeys',
                      'pinch',
                      'openHidden',
                      'sharedHttpCache',
                  ].includes(what),
        close,
    };
}

// Debian's MiniBrowser of WebKitGTK (libwebkit2gtk-4.1-0).
export function findMiniBrowser() {
    return '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
}

// The engine `name` (engineNames) started on its `binary` (Chromium's or
// Firefox's, or WebKitWebDriver), serving `folders`: a session whose
// openPage(path, {width, height, ratio, before, mobile}) opens a page;
// supports(what, value) says whether it can do 'touch', 'ratio' (value),
// 'mobile' (a phone's metrics), 'install' (tell whether the page is
// installable), 'network' (emulate one), 'browserKeys' (send the browser's
// own shortcuts as a person's, safely), 'pinch', 'openHidden' (open a page
// in a window already minimised, a background tab) or 'sharedHttpCache' (the
// page's own fetches find what the browser fetched for it in its HTTP
// cache).
export async function startEngine(name, binary, folders, options = {}) {
    const start = {chromium: startChromium, firefox: startFirefox, webkit: startWebKit}[name];
    if (!start) throw new Error(`no engine ${name}: one of ${engineNames.join(', ')}`);
    return start(binary, folders, options);
}
