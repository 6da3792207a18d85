// What the web build's runs in Chromium (run_page.mjs, run_devices.mjs) and
// the web benchmarks (bench/web) share: a static server of a folder on
// 127.0.0.1 only, Debian's headless Chromium with a fresh profile, and a
// client of its DevTools protocol (Node's WebSocket, behind
// --experimental-websocket in Node 20). Everything started here ends with
// close(). Also the scripts' checks and the canvas read back and judged.

import {execFileSync, spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';
import {gzipSync} from 'node:zlib';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The canvas (or the rectangle `rect` of it, {x, y, width, height}) as read
// back, in pieces (one answer of many megabytes takes the protocol far
// longer), written as RGBA into the file `name`-WxH-`mode`.rgba of `folder`
// and judged for `mode` by the Linux build's program `framesTool`: its
// figures (differences, unsharp, pose ...; null where it says none), with
// the size and the file.
export async function compareCanvas(page, framesTool, folder, name, mode, rect = null) {
    const {width, height, length} = await page.evaluate(`(() => {
        const c = document.getElementById('canvas');
        const r = ${JSON.stringify(rect)} || {x: 0, y: 0, width: c.width, height: c.height};
        const d = c.getContext('2d').getImageData(r.x, r.y, r.width, r.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        window.__project1Shot = btoa(s);
        return {width: r.width, height: r.height, length: window.__project1Shot.length};
    })()`);
    let data = '';
    for (let at = 0; at < length; at += 1 << 20)
        data += await page.evaluate(`window.__project1Shot.slice(${at}, ${at + (1 << 20)})`);
    await page.evaluate('delete window.__project1Shot');
    const file = join(folder, `${name}-${width}x${height}-${mode}.rgba`);
    writeFileSync(file, Buffer.from(data, 'base64'));
    const said = execFileSync(framesTool, [file, String(width), String(height), mode], {encoding: 'utf8'});
    const result = {width, height, file};
    for (const line of said.trim().split('\n')) {
        const [key, value] = line.split(' ');
        result[key] = value === 'none' ? null : Number(value);
    }
    return result;
}

// A test script's checks: check() prints a line for each, skip() one for a
// check the browser cannot make, with the reason, and end() prints how many
// passed, failed and were skipped and ends the process, with status 1 when
// any failed.
export function checks() {
    let passed = 0,
        failed = 0,
        skipped = 0;
    return {
        check(what, ok, detail = '') {
            if (ok) ++passed;
            else ++failed;
            console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
        },
        skip(what, why) {
            ++skipped;
            console.log(`skip ${what}: ${why}`);
        },
        end() {
            console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
            process.exit(failed === 0 ? 0 : 1);
        },
    };
}

const types = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};

// `body` compressed with gzip at level 9, as a web host keeps it: each body
// once in this process (by its SHA-256 `tag`), so no answer waits for its
// compression (at level 9 the page's program takes 150 ms, more than a round
// trip), and the figures measure the page rather than this server.
const compressed = new Map();
export function gzipOnce(body, tag = createHash('sha256').update(body).digest('hex')) {
    if (!compressed.has(tag)) compressed.set(tag, gzipSync(body, {level: 9}));
    return compressed.get(tag);
}

// Serves the folders given, by their names (/<name>/...), on a free port of
// 127.0.0.1. Every path asked for is kept in `requests`; one in `refused`
// gets no answer: its connection is cut, as by a network lost halfway
// through a visit. Each file has its ETag, which a browser may revalidate
// (answered 304, no body). By default a browser may keep a file but must ask
// again every time (no-cache); with `host` the answers are a web host's:
// gzip-compressed at level 9 when the browser takes it (gzipOnce), fresh for
// 10 minutes. Each answer
// is noted in `answers` ({path, status, bytes}, bytes as sent). `hooks.inject`,
// while set, is a script put first into the <head> of every HTML answer: a
// browser that cannot run a script of its own before the page's (WebKit's
// driver) gets it from the page itself.
export async function serve(
    folders,
    {requests = [], refused = new Set(), answers = [], host = false, hooks = {}} = {},
) {
    const server = createServer((request, response) => {
        requests.push(request.url);
        const pathname = new URL(request.url, 'http://x').pathname;
        if (refused.has(pathname)) {
            request.socket.destroy();
            return;
        }
        const path = normalize(decodeURIComponent(pathname));
        const [, name, ...rest] = path.split('/');
        const file = rest.join('/') || 'index.html';
        let body;
        try {
            if (!(name in folders) || file.split('/').includes('..')) throw new Error('outside');
            body = readFileSync(join(folders[name], file));
        } catch {
            answers.push({path: pathname, status: 404, bytes: 0});
            response.writeHead(404).end();
            return;
        }
        if (hooks.inject && extname(file) === '.html')
            body = Buffer.from(
                body
                    .toString('utf8')
                    .replace(
                        /<head>/i,
                        (head) => `${head}<script>${hooks.inject.replaceAll('</script', '<\\/script')}</script>`,
                    ),
            );
        const headers = {'Content-Type': types[extname(file)] || 'application/octet-stream'};
        const sum = createHash('sha256').update(body).digest('hex');
        const tag = `"${sum.slice(0, 16)}"`;
        headers.ETag = tag;
        headers['Cache-Control'] = host ? 'max-age=600' : 'no-cache';
        if (request.headers['if-none-match'] === tag) {
            answers.push({path: pathname, status: 304, bytes: 0});
            response.writeHead(304, headers).end();
            return;
        }
        if (host && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
            body = gzipOnce(body, sum);
            headers['Content-Encoding'] = 'gzip';
        }
        answers.push({path: pathname, status: 200, bytes: body.length});
        response.writeHead(200, headers);
        response.end(body);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return server;
}

// The processor time so far, in milliseconds, of a process and all below it.
export function processTreeCpuMs(rootPid) {
    const ticksPerSecond = 100;
    const stats = [];
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const text = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
            stats.push({pid: Number(entry), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])});
        } catch {
            // The process ended meanwhile.
        }
    }
    const inTree = new Set([rootPid]);
    for (let grew = true; grew;) {
        grew = false;
        for (const s of stats)
            if (!inTree.has(s.pid) && inTree.has(s.ppid)) {
                inTree.add(s.pid);
                grew = true;
            }
    }
    return (stats.filter((s) => inTree.has(s.pid)).reduce((sum, s) => sum + s.ticks, 0) * 1000) / ticksPerSecond;
}

// A client of a protocol of JSON messages over `socket` (DevTools',
// WebDriver BiDi's): send(method, params, extra) sends {id, method, params,
// ...extra} and resolves to the answer's result, or fails with what
// `errorOf(answer)` says, or when no answer came in 30 s (a page that never
// answers is a fault to report, not a run that hangs); every other message
// goes to each of `listeners`.
export function messageClient(socket, errorOf) {
    let nextId = 1;
    const waiting = new Map();
    const listeners = new Set();
    socket.onmessage = (event) => {
        const message = JSON.parse(event.data);
        if (message.id && waiting.has(message.id)) {
            const {resolve, reject} = waiting.get(message.id);
            waiting.delete(message.id);
            const error = errorOf(message);
            if (error) reject(new Error(error));
            else resolve(message.result);
            return;
        }
        for (const listener of listeners) listener(message);
    };
    const send = (method, params = {}, extra = {}) => {
        const id = nextId++;
        socket.send(JSON.stringify({id, method, params, ...extra}));
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                waiting.delete(id);
                reject(new Error(`no answer to ${method} in 30 s`));
            }, 30000);
            waiting.set(id, {
                resolve: (v) => {
                    clearTimeout(timer);
                    resolve(v);
                },
                reject: (e) => {
                    clearTimeout(timer);
                    reject(e);
                },
            });
        });
    };
    return {send, listeners};
}

// A child process in a process group of its own (it and all it starts end
// together), ended by the returned stop().
export function started(command, args, options = {}) {
    const child = spawn(command, args, {stdio: ['ignore', 'ignore', 'pipe'], detached: true, ...options});
    const signal = (name) => {
        try {
            process.kill(-child.pid, name);
        } catch {
            // Gone already.
        }
    };
    const stop = async () => {
        signal('SIGTERM');
        if (child.exitCode === null && child.signalCode === null)
            await new Promise((resolve) => {
                const timer = setTimeout(resolve, 5000);
                child.on('exit', () => {
                    clearTimeout(timer);
                    resolve();
                });
            });
        signal('SIGKILL');
    };
    return {child, stop};
}

// Waits for a line of a child's output that `pattern` matches; its first group.
export const heard = (child, pattern, what, ms = 30000) =>
    new Promise((resolve, reject) => {
        let seen = '';
        const timer = setTimeout(() => reject(new Error(`${what} did not start: ${seen}`)), ms);
        const listen = (chunk) => {
            seen += chunk;
            const m = pattern.exec(seen);
            if (m) {
                clearTimeout(timer);
                resolve(m[1]);
            }
        };
        child.stderr?.on('data', listen);
        child.stdout?.on('data', listen);
        child.on('exit', () => reject(new Error(`${what} ended: ${seen}`)));
    });

// A browser started (started()) until it says `pattern` (heard()), with its
// close(): the browser, the server and the scratch folder gone; all of it
// closed already when the browser did not start.
export async function untilHeard(browser, scratch, server, pattern, what) {
    const close = async () => {
        await browser.stop();
        server.close();
        await sleep(200);
        rmSync(scratch, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
    };
    try {
        return {close, said: await heard(browser.child, pattern, what)};
    } catch (error) {
        await close();
        throw error;
    }
}

// The server of `folders` (serve()) on 127.0.0.1, its origin, its hooks,
// and `serving`: what it was asked and answered, and its stop() and
// start() again on the same port, the page's origin (a page seen offline,
// then online again).
export async function startServing(folders, host = false) {
    const requests = [],
        refused = new Set(),
        answers = [],
        hooks = {};
    const server = await serve(folders, {requests, refused, answers, host, hooks});
    const port = server.address().port;
    return {
        origin: `http://127.0.0.1:${port}`,
        hooks,
        server,
        serving: {
            requests,
            refused,
            answers,
            // The paths whose bytes were sent, one entry a time.
            get downloads() {
                return answers.filter((a) => a.status === 200).map((a) => a.path);
            },
            stop: () =>
                new Promise((resolve) => {
                    server.close(resolve);
                    server.closeAllConnections();
                }),
            start: () => new Promise((resolve) => server.listen(port, '127.0.0.1', resolve)),
        },
    };
}

// Starts the server of `folders` and the browser; resolves to the session.
// The browser ends by itself after `lifetime` seconds, should this process
// be killed before it could end it; with `cores` (taskset's list, "0,1") it
// runs on those cores alone, as on a small laptop; with `host` the folders
// are served as a web host serves them (serve).
export async function startBrowser(chromiumPath, folders, {lifetime = 280, cores = '', host = false} = {}) {
    const scratch = mkdtempSync(join(tmpdir(), 'project1-web-'));
    const {origin, serving, server} = await startServing(folders, host);
    const pinned = cores ? ['taskset', '-c', cores] : [];
    // Chromium will not start as root with its sandbox; anyone else keeps it.
    const sandbox = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
    // The browser and every process it starts (renderers, its crash handler)
    // are one process group, ended together.
    const browser = started('timeout', [
        '--kill-after=5',
        String(lifetime),
        ...pinned,
        chromiumPath,
        '--headless=new',
        ...sandbox,
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-extensions',
        '--no-default-browser-check',
        '--mute-audio',
        `--user-data-dir=${join(scratch, 'profile')}`,
        '--remote-debugging-port=0',
        'about:blank',
    ]);
    const {close, said: endpoint} = await untilHeard(
        browser,
        scratch,
        server,
        /DevTools listening on (ws:\/\/\S+)/,
        'Chromium',
    );

    const socket = new WebSocket(endpoint);
    await new Promise((resolve, reject) => {
        socket.onopen = resolve;
        socket.onerror = reject;
    });
    const client = messageClient(socket, (message) => message.error && JSON.stringify(message.error));
    const listeners = client.listeners;
    const send = (method, params = {}, sessionId) => client.send(method, params, {sessionId});

    // A window of its own at a size and device-pixel ratio, `before` run
    // ahead of the page's own scripts, its console's errors collected, then
    // the page at `path` opened in it. In headless Chromium only a minimised
    // window hides its page (another tab in front does not).
    // With `mobile`, a phone's or tablet's metrics and touches for input;
    // with `minimised`, opened in a minimised window (a background tab);
    // `setUp(call)` is called on the page's protocol session just before it
    // is opened (the network's or processor's emulation).
    const openPage = async (
        path,
        {width, height, ratio, before = '', mobile = false, minimised = false, setUp = async () => {}},
    ) => {
        const {targetId} = await send('Target.createTarget', {url: 'about:blank', newWindow: true});
        const {windowId} = await send('Browser.getWindowForTarget', {targetId});
        const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
        const errors = [],
            logs = [];
        listeners.add((m) => {
            if (m.sessionId !== sessionId) return;
            if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'log')
                logs.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
            if (m.method === 'Runtime.exceptionThrown')
                errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
            else if (
                m.method === 'Runtime.consoleAPICalled' &&
                (m.params.type === 'error' || m.params.type === 'assert')
            )
                errors.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
            else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error')
                errors.push(m.params.entry.text + (m.params.entry.url ? ' ' + m.params.entry.url : ''));
            else if (m.method === 'Page.javascriptDialogOpening') {
                errors.push('a dialog: ' + m.params.message);
                send('Page.handleJavaScriptDialog', {accept: true}, sessionId);
            }
        });
        const call = (method, params) => send(method, params, sessionId);
        await call('Runtime.enable');
        await call('Log.enable');
        await call('Page.enable');
        await call('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: ratio, mobile});
        if (mobile) await call('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
        if (before) await call('Page.addScriptToEvaluateOnNewDocument', {source: before});
        await setUp(call);
        if (minimised) await send('Browser.setWindowBounds', {windowId, bounds: {windowState: 'minimized'}});
        await call('Page.navigate', {url: origin + path});
        const evaluate = async (expression) => {
            const r = await call('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
            if (r.exceptionDetails) throw new Error(r.exceptionDetails.text + ' in ' + expression);
            return r.result.value;
        };
        const until = async (expression, ms) => {
            const end = Date.now() + ms;
            while (Date.now() < end) {
                if (await evaluate(expression)) return true;
                await sleep(50);
            }
            return false;
        };
        const key = (type, code, keyName, vk, extra = {}) =>
            call('Input.dispatchKeyEvent', {type, code, key: keyName, windowsVirtualKeyCode: vk, ...extra});
        const closePage = () => send('Target.closeTarget', {targetId});
        // Restored, the window comes to the front, as a person's would.
        const minimise = async (minimised) => {
            await send('Browser.setWindowBounds', {
                windowId,
                bounds: {windowState: minimised ? 'minimized' : 'normal'},
            });
            if (!minimised) await call('Page.bringToFront');
        };
        // The page's own protocol events, to a listener of the caller's.
        const listen = (listener) => listeners.add((m) => m.sessionId === sessionId && listener(m));
        return {targetId, call, evaluate, until, key, minimise, listen, errors, logs, close: closePage};
    };

    return {
        send,
        openPage,
        scratch,
        origin,
        serving,
        pid: browser.child.pid,
        close: async () => {
            socket.close();
            await close();
        },
    };
}
